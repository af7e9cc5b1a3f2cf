#include "drawable.h"

void Drawable::render() {
    if (!visible || texture == nullptr) {
        return;
    }
    const Vec2 pos = getCombinedPosition();
    drawTexture(texture, pos.getX(), pos.getY(), width, height);
}

bool Drawable::isAt(double x, double y) {
    if (!visible || !enabled) {
        return false;
    }
    const Vec2 pos = getCombinedPosition();
    return hitsBox(pos.getX(), pos.getY(), width, height, x, y);
}

void Drawable::showOwned(TexturePtr t) {
    ownedTexture = std::move(t);
    texture = ownedTexture.get();
}

void Drawable::showBorrowed(SDL_Texture* t) {
    ownedTexture.reset();
    texture = t;
}
