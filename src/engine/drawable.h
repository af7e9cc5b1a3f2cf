#pragma once

#include <memory>
#include <vector>

#include "clickable.h"
#include "texturePtr.h"

struct SDL_Rect;
struct SDL_Surface;

// A Clickable shown as one texture of width x height pixels at its absolute position: what
// Rectangle, Text and Image have in common. The texture is built by the subclass, never per frame.
// A texture of the drawable's own lives until its next rebuild or the drawable's destruction,
// which comes before Engine::deinitialize destroys the renderer that made it.
class Drawable : public Clickable {
public:
    ~Drawable() override;

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Copies the whole texture to the absolute position brought to whole pixels, halves away
    // from zero; nothing while invisible or without a texture, nor wholly outside the window
    // while the renderer does not scale (a scaled renderer gets the copy, and SDL clips it).
    void render() override;
    // Whether (x, y) lies in the width x height box at the absolute position, all four edges
    // included; false while invisible or disabled, with or without a texture.
    bool isAt(double x, double y) override;

protected:
    Drawable(int width, int height) : width(width), height(height) {}

    // From now on draws a texture of this object's own, which it destroys (null: none); the
    // previous one is destroyed if it was its own.
    void showOwned(TexturePtr t);
    // From now on draws a texture owned elsewhere, which outlives this object.
    void showBorrowed(SDL_Texture* t);
    // As render, but copies only the inked parts of the texture while the renderer does not
    // scale: what lies outside them is fully transparent and would leave the frame as it is.
    void renderInkedParts(const std::vector<SDL_Rect>& inkedParts);
    // A texture of the window's renderer showing the surface; null without a renderer or when
    // SDL cannot make it.
    static TexturePtr textureFromSurface(SDL_Surface* surface);

    int width;
    int height;

private:
    // Tests read whether there is a texture and how it is blended.
    friend class DrawableInspector;

    SDL_Texture* texture = nullptr;  // what render draws: ownedTexture or one owned elsewhere
    TexturePtr ownedTexture;  // the drawable's own texture, if it draws one
};
