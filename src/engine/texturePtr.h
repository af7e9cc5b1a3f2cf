#pragma once

#include <memory>

struct SDL_Texture;

// The single owner type of an SDL texture. Its deleter is declared here without SDL, so a public
// header can hold a texture by value, and defined in drawable.cpp, where SDL is seen.
struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
