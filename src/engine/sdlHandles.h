#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <vector>

// Single owners of SDL's C handles: each handle is freed by exactly one of these.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// A texture of the window's renderer showing the surface, which it takes and frees; null without
// a renderer. An opaque one is drawn without blending, which the result does not need and which
// a renderer without acceleration pays for pixel by pixel.
TexturePtr textureFromSurface(SurfacePtr surface, bool opaque);
// Whether no pixel of the surface lies below full alpha.
bool isOpaque(SDL_Surface* surface);
// The parts of a surface that hold every pixel above alpha 0: runs of columns, joined across
// narrow gaps, each trimmed to its rows. Null when the surface's format cannot be read for it.
std::optional<std::vector<SDL_Rect>> inkedParts(SDL_Surface* surface);
// Copies the texture to (x, y) rounded to whole pixels, halves away from zero, at width x height.
// With parts, only those parts of it are copied while the renderer does not scale: what lies
// outside them is fully transparent and would leave the frame as it is.
void drawTexture(SDL_Texture* texture, double x, double y, int width, int height,
                 const std::optional<std::vector<SDL_Rect>>& parts = std::nullopt);
// The inclusive hit test shared by every drawable.
bool hitsBox(double cx, double cy, int width, int height, double x, double y);
