#include "sdlHandles.h"

#include <cmath>

#include "window.h"

TexturePtr textureFromSurface(SurfacePtr surface, bool opaque) {
    SDL_Renderer* renderer = Window::getRenderer();
    if (renderer == nullptr) {
        return nullptr;
    }
    if (!opaque) {
        return TexturePtr(SDL_CreateTextureFromSurface(renderer, surface.get()));
    }
    // In the window's own format an opaque texture is drawn by plain copies of its rows. The
    // surface it was made from goes before the texture is made, so as not to hold three copies.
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

namespace {

// Blank columns narrower than this are copied with their neighbours: a copy of its own would
// cost more than blending them.
constexpr int JOINED_GAP = 8;

const Uint32* row(const SDL_Surface* surface, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
}

bool rowInked(const SDL_Surface* surface, int y, int left, int right, Uint32 alpha) {
    const Uint32* pixels = row(surface, y);
    for (int x = left; x <= right; ++x) {
        if ((pixels[x] & alpha) != 0) {
            return true;
        }
    }
    return false;
}

// The columns from `left`, which is inked, up to the last inked one before a gap of
// JOINED_GAP blank columns or more; trimmed to the rows that hold ink.
SDL_Rect inkedRun(const SDL_Surface* surface, const std::vector<bool>& inked, int left, Uint32 alpha) {
    int right = left;
    for (int x = left + 1; x < surface->w && x - right <= JOINED_GAP; ++x) {
        if (inked[static_cast<std::size_t>(x)]) {
            right = x;
        }
    }
    int top = 0;
    while (!rowInked(surface, top, left, right, alpha)) {
        ++top;
    }
    int bottom = surface->h - 1;
    while (!rowInked(surface, bottom, left, right, alpha)) {
        --bottom;
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

std::optional<std::vector<SDL_Rect>> inkedParts(SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Amask == 0 || SDL_MUSTLOCK(surface)) {
        return std::nullopt;
    }
    // One pass over the pixels finds the columns that hold ink.
    std::vector<Uint32> columns(static_cast<std::size_t>(surface->w), 0);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* pixels = row(surface, y);
        for (int x = 0; x < surface->w; ++x) {
            columns[static_cast<std::size_t>(x)] |= pixels[x];
        }
    }
    std::vector<bool> inked(columns.size());
    for (std::size_t x = 0; x < columns.size(); ++x) {
        inked[x] = (columns[x] & format->Amask) != 0;
    }
    std::vector<SDL_Rect> parts;
    for (int x = 0; x < surface->w; ++x) {
        if (inked[static_cast<std::size_t>(x)]) {
            parts.push_back(inkedRun(surface, inked, x, format->Amask));
            x = parts.back().x + parts.back().w - 1;
        }
    }
    return parts;
}

void drawTexture(SDL_Texture* texture, double x, double y, int width, int height,
                 const std::optional<std::vector<SDL_Rect>>& parts) {
    SDL_Renderer* renderer = Window::getRenderer();
    const int left = static_cast<int>(std::round(x));
    const int top = static_cast<int>(std::round(y));
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // A scaled copy filters across the edges of a part, so there the texture goes whole.
    if (!parts || scaleX != 1.0f || scaleY != 1.0f) {
        SDL_Rect dest{left, top, width, height};
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        return;
    }
    for (const SDL_Rect& part : *parts) {
        SDL_Rect dest{left + part.x, top + part.y, part.w, part.h};
        SDL_RenderCopy(renderer, texture, &part, &dest);
    }
}

bool hitsBox(double cx, double cy, int width, int height, double x, double y) {
    return cx <= x && x <= cx + width && cy <= y && y <= cy + height;
}
