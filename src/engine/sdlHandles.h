#pragma once

#include <SDL.h>

#include <memory>

// Single owners of SDL's C handles.
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Copies the whole texture to (x, y) rounded to whole pixels, at width x height.
void drawTexture(SDL_Texture* texture, double x, double y, int width, int height);
// The inclusive hit test shared by every drawable.
bool hitsBox(double cx, double cy, int width, int height, double x, double y);
