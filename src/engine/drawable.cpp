#include "drawable.h"

void Drawable::render() {
    if (!visible || texture == nullptr) {
        return;
    }
    const Vec2 pos = getCombinedPosition();
    drawTexture(texture, pos.getX(), pos.getY(), width, height, visibleParts);
}

bool Drawable::isBlended() const {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    return texture != nullptr && SDL_GetTextureBlendMode(texture, &mode) == 0 && mode != SDL_BLENDMODE_NONE;
}

bool Drawable::isAt(double x, double y) {
    if (!visible || !enabled) {
        return false;
    }
    const Vec2 pos = getCombinedPosition();
    return hitsBox(pos.getX(), pos.getY(), width, height, x, y);
}

void Drawable::showOwned(TexturePtr t, std::optional<std::vector<SDL_Rect>> parts) {
    ownedTexture = std::move(t);
    texture = ownedTexture.get();
    visibleParts = std::move(parts);
}

void Drawable::showBorrowed(SDL_Texture* t) {
    ownedTexture.reset();
    texture = t;
    visibleParts.reset();
}
