#include "drawable.h"

#include <cmath>
#include <utility>

#include "sdlHandles.h"
#include "window.h"

namespace {

// Whether a copy to dest, on a renderer that does not scale, would leave every pixel of the
// viewport as it is (SDL clips to the viewport, whose size it then reports exactly).
bool outsideViewport(SDL_Renderer* renderer, const SDL_Rect& dest) {
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(renderer, &viewport);
    const SDL_Rect shown{0, 0, viewport.w, viewport.h};
    return SDL_HasIntersection(&dest, &shown) == SDL_FALSE;
}

// Copies the texture to (x, y) rounded to whole pixels, halves away from zero, at width x height;
// while the renderer does not scale, not at all where it would leave no pixel in the window, and
// with inked parts only those.
void drawTexture(SDL_Texture* texture, double x, double y, int width, int height,
                 const std::vector<SDL_Rect>* inkedParts) {
    SDL_Renderer* renderer = Window::getRenderer();
    const int left = static_cast<int>(std::round(x));
    const int top = static_cast<int>(std::round(y));
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    const bool scaled = scaleX != 1.0f || scaleY != 1.0f;
    // A flooded ticker queues thousands of notices beyond the right edge; they cost no copies.
    // A scaled viewport is reported rounded, so there every drawable is copied and SDL clips.
    if (!scaled && outsideViewport(renderer, SDL_Rect{left, top, width, height})) {
        return;
    }
    // A scaled copy filters across the edges of a part, so there the texture goes whole.
    if (inkedParts == nullptr || scaled) {
        SDL_Rect dest{left, top, width, height};
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        return;
    }
    for (const SDL_Rect& part : *inkedParts) {
        SDL_Rect dest{left + part.x, top + part.y, part.w, part.h};
        SDL_RenderCopy(renderer, texture, &part, &dest);
    }
}

// The inclusive hit test of a width x height box at (cx, cy).
bool hitsBox(double cx, double cy, int width, int height, double x, double y) {
    return cx <= x && x <= cx + width && cy <= y && y <= cy + height;
}

}  // namespace

void TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

Drawable::~Drawable() = default;

void Drawable::render() {
    if (!visible || texture == nullptr) {
        return;
    }
    const Vec2 pos = getCombinedPosition();
    drawTexture(texture, pos.getX(), pos.getY(), width, height, nullptr);
}

void Drawable::renderInkedParts(const std::vector<SDL_Rect>& inkedParts) {
    if (!visible || texture == nullptr) {
        return;
    }
    const Vec2 pos = getCombinedPosition();
    drawTexture(texture, pos.getX(), pos.getY(), width, height, &inkedParts);
}

bool Drawable::isAt(double x, double y) {
    if (!visible || !enabled) {
        return false;
    }
    const Vec2 pos = getCombinedPosition();
    return hitsBox(pos.getX(), pos.getY(), width, height, x, y);
}

TexturePtr Drawable::textureFromSurface(SDL_Surface* surface) {
    SDL_Renderer* renderer = Window::getRenderer();
    return TexturePtr(renderer != nullptr ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr);
}

void Drawable::showOwned(TexturePtr t) {
    ownedTexture = std::move(t);
    texture = ownedTexture.get();
}

void Drawable::showBorrowed(SDL_Texture* t) {
    ownedTexture.reset();
    texture = t;
}
