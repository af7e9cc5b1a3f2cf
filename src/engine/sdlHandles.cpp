#include "sdlHandles.h"

#include <cmath>

#include "window.h"

TexturePtr textureFromSurface(SDL_Surface* surface, bool opaque) {
    SDL_Renderer* renderer = Window::getRenderer();
    if (renderer == nullptr) {
        return nullptr;
    }
    if (!opaque) {
        return TexturePtr(SDL_CreateTextureFromSurface(renderer, surface));
    }
    // In the window's own format an opaque texture is drawn by plain copies of its rows.
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer));
    SurfacePtr converted;
    if (windowFormat != SDL_PIXELFORMAT_UNKNOWN && windowFormat != surface->format->format) {
        converted.reset(SDL_ConvertSurfaceFormat(surface, windowFormat, 0));
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer, converted ? converted.get() : surface));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    }
    return texture;
}

bool isOpaque(SDL_Surface* surface) {
    // Any format is read through one with an alpha byte; a colour key turns into alpha 0.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) {
        return false;
    }
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

void drawTexture(SDL_Texture* texture, double x, double y, int width, int height) {
    SDL_Rect dest{static_cast<int>(std::round(x)), static_cast<int>(std::round(y)), width, height};
    SDL_RenderCopy(Window::getRenderer(), texture, nullptr, &dest);
}

bool hitsBox(double cx, double cy, int width, int height, double x, double y) {
    return cx <= x && x <= cx + width && cy <= y && y <= cy + height;
}
