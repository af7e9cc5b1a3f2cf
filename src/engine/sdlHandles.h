#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

#include "texturePtr.h"

// Single owners of SDL's C handles: each handle is freed by exactly one of these, TexturePtr
// among them (texturePtr.h, which public headers may include). Included by the engine's sources
// and by the tests and benchmarks that look inside it, never by a public header: those name SDL's
// types by declaration and, of SDL, include only SDL_scancode.h.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct RWopsDeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
using RWopsPtr = std::unique_ptr<SDL_RWops, RWopsDeleter>;
