#include "rectangle.h"

#include <iostream>
#include <utility>

#include "sdlHandles.h"
#include "window.h"

namespace {

// In the window's own format an opaque rectangle is drawn by plain copies of its rows, without
// the blending that a renderer without acceleration pays for pixel by pixel. The surface goes
// before the texture is made, so as not to hold three copies.
TexturePtr opaqueTexture(SurfacePtr surface) {
    SDL_Renderer* renderer = Window::getRenderer();
    if (renderer == nullptr) {
        return nullptr;
    }
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer));
    if (windowFormat != SDL_PIXELFORMAT_UNKNOWN && windowFormat != surface->format->format) {
        if (SurfacePtr converted{SDL_ConvertSurfaceFormat(surface.get(), windowFormat, 0)}) {
            surface = std::move(converted);
        }
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    }
    return texture;
}

}  // namespace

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
    if (color.getA() == SDL_ALPHA_OPAQUE) {
        showOwned(opaqueTexture(std::move(surface)));
    } else {
        showOwned(textureFromSurface(surface.get()));
    }
}
