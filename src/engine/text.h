#pragma once

#include <string>

#include "clickable.h"
#include "color.h"
#include "sdlHandles.h"

// A UTF-8 text in the program's font at size x window height / 42 points, wrapped at
// maxWidth pixels when that is not 0. Every setter renders it again at once.
class Text : public Clickable {
public:
    Text(const std::string& text, double size, const Color& color, int maxWidth);
    ~Text() override;

    void setText(const std::string& t);
    void setSize(double s);
    void setColor(const Color& c);
    std::string getText() const { return text; }
    // The size of the last successful rendering (0 before one).
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    Color getColor() const { return color; }
    bool hasTexture() const { return texture != nullptr; }

    void render() override;
    bool isAt(double x, double y) override;

    // The point size that a text of this size gets in the current window.
    static int pointSize(double size);
    // Closes every font opened so far (shut-down).
    static void closeFonts();

private:
    void refresh();

    std::string text;
    double size;
    Color color;
    int maxWidth;
    TexturePtr texture;
    int width = 0;
    int height = 0;
};
