#pragma once

#include "clickable.h"
#include "sdlHandles.h"

// A Clickable shown as one texture of width x height pixels at its absolute position: what
// Rectangle, Text and Image have in common. The texture is built by the subclass, never per frame.
class Drawable : public Clickable {
public:
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool hasTexture() const { return texture != nullptr; }
    // Whether the texture is blended over what lies beneath it; false without a texture.
    bool isBlended() const;

    // Copies the texture, or the parts of it that hold its visible pixels, to the absolute
    // position brought to whole pixels, halves away from zero; nothing while invisible or
    // without a texture.
    void render() override;
    // Whether (x, y) lies in the width x height box at the absolute position, all four edges
    // included; false while invisible or disabled, with or without a texture.
    bool isAt(double x, double y) override;

protected:
    Drawable(int width, int height) : width(width), height(height) {}

    // From now on draws a texture of this object's own (null: none); the previous one is destroyed.
    // Given the parts that hold its visible pixels (inkedParts), only those are drawn.
    void showOwned(TexturePtr t, std::optional<std::vector<SDL_Rect>> parts = std::nullopt);
    // From now on draws a texture owned elsewhere, which outlives this object.
    void showBorrowed(SDL_Texture* t);

    int width;
    int height;

private:
    TexturePtr ownedTexture;
    SDL_Texture* texture = nullptr;  // what render draws: ownedTexture or a borrowed one
    std::optional<std::vector<SDL_Rect>> visibleParts;  // none: the whole texture
};
