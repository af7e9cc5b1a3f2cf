#pragma once

#include <string>

#include "color.h"
#include "drawable.h"

// A UTF-8 text in the program's font at size x window height / 42 points, wrapped at
// maxWidth pixels when that is not 0. Every setter renders it again at once; a rendering that
// gives no texture (no font, or wider than the renderer's largest texture) prints one error line.
// Its width and height are those of the last successful rendering (0 before one).
class Text : public Drawable {
public:
    Text(const std::string& text, double size, const Color& color, int maxWidth);
    ~Text() override;

    void setText(const std::string& t);
    void setSize(double s);
    void setColor(const Color& c);
    std::string getText() const { return text; }
    double getSize() const { return size; }
    Color getColor() const { return color; }
    int getMaxWidth() const { return maxWidth; }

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
};
