#pragma once

#include <SDL.h>

#include "drawable.h"

// What the tests read inside a Rectangle, Text or Image (a friend of Drawable).
class DrawableInspector {
public:
    explicit DrawableInspector(const Drawable& drawable) : d(drawable) {}

    bool hasTexture() const { return d.texture != nullptr; }
    // Whether the texture is blended over what lies beneath it; false without a texture.
    bool isBlended() const {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        return d.texture != nullptr && SDL_GetTextureBlendMode(d.texture, &mode) == 0 && mode != SDL_BLENDMODE_NONE;
    }

private:
    const Drawable& d;
};
