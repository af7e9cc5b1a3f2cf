#include "rectangle.h"

#include <iostream>

Rectangle::Rectangle(int width, int height, const Color& color) : Drawable(width, height), color(color) {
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
    showOwned(nullptr);
    SurfacePtr surface(SDL_CreateRGBSurface(0, width, height, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
    if (!surface) {
        std::cout << "Error while creating rectangle." << std::endl;
        return;
    }
    SDL_FillRect(surface.get(), nullptr,
                 SDL_MapRGBA(surface->format, color.getR(), color.getG(), color.getB(), color.getA()));
    showOwned(textureFromSurface(std::move(surface), color.getA() == SDL_ALPHA_OPAQUE));
}
