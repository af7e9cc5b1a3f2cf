#pragma once

#include "clickable.h"
#include "color.h"
#include "sdlHandles.h"

// A box filled with one RGBA colour; every setter rebuilds its texture at once.
class Rectangle : public Clickable {
public:
    Rectangle(int width, int height, const Color& color);
    ~Rectangle() override;

    void setWidth(int w);
    void setHeight(int h);
    void setColor(const Color& c);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    Color getColor() const { return color; }
    bool hasTexture() const { return texture != nullptr; }

    void render() override;
    bool isAt(double x, double y) override;

private:
    void refresh();

    int width;
    int height;
    Color color;
    TexturePtr texture;
};
