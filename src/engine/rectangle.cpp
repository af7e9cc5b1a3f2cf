#include "rectangle.h"

#include <cmath>
#include <iostream>

#include "window.h"

void drawTexture(SDL_Texture* texture, double x, double y, int width, int height) {
    SDL_Rect dest{static_cast<int>(std::round(x)), static_cast<int>(std::round(y)), width, height};
    SDL_RenderCopy(Window::getRenderer(), texture, nullptr, &dest);
}

bool hitsBox(double cx, double cy, int width, int height, double x, double y) {
    return cx <= x && x <= cx + width && cy <= y && y <= cy + height;
}

Rectangle::Rectangle(int width, int height, const Color& color) : width(width), height(height), color(color) {
    refresh();
}

Rectangle::~Rectangle() = default;

void Rectangle::setWidth(int w) {
    width = w;
    refresh();
}

void Rectangle::setHeight(int h) {
    height = h;
    refresh();
}

void Rectangle::setColor(const Color& c) {
    color = c;
    refresh();
}

void Rectangle::refresh() {
    texture.reset();
    SurfacePtr surface(SDL_CreateRGBSurface(0, width, height, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
    if (!surface) {
        std::cout << "Error while creating rectangle." << std::endl;
        return;
    }
    SDL_FillRect(surface.get(), nullptr,
                 SDL_MapRGBA(surface->format, color.getR(), color.getG(), color.getB(), color.getA()));
    if (Window::getRenderer() != nullptr) {
        texture.reset(SDL_CreateTextureFromSurface(Window::getRenderer(), surface.get()));
    }
}

void Rectangle::render() {
    if (!visible || !texture) {
        return;
    }
    Vec2 pos = getCombinedPosition();
    drawTexture(texture.get(), pos.getX(), pos.getY(), width, height);
}

bool Rectangle::isAt(double x, double y) {
    if (!visible || !enabled) {
        return false;
    }
    Vec2 pos = getCombinedPosition();
    return hitsBox(pos.getX(), pos.getY(), width, height, x, y);
}
