#pragma once

#include "color.h"
#include "drawable.h"

// A box filled with one RGBA colour; every setter rebuilds its texture at once.
class Rectangle : public Drawable {
public:
    Rectangle(int width, int height, const Color& color);
    ~Rectangle() override;

    void setWidth(int w);
    void setHeight(int h);
    void setColor(const Color& c);
    Color getColor() const { return color; }

private:
    void refresh();

    Color color;
};
