#include "image.h"

#include <SDL_image.h>

#include <iostream>

#include "window.h"

std::map<std::string, SDL_Texture*> Image::imageDB;

Image::Image(const std::string& filename, int width, int height) : filename(filename) {
    (void)width;
    (void)height;
    auto it = imageDB.find(filename);
    if (it != imageDB.end()) {
        texture = it->second;
        if (texture != nullptr) {
            SDL_QueryTexture(texture, nullptr, nullptr, &this->width, &this->height);
        }
        return;
    }
    std::cout << "load new texture" << std::endl;
    SurfacePtr surface(IMG_Load(filename.c_str()));
    if (!surface) {
        std::cout << "Error while loading " << filename << std::endl;
        return;
    }
    this->width = surface->w;
    this->height = surface->h;
    if (Window::getRenderer() != nullptr) {
        texture = SDL_CreateTextureFromSurface(Window::getRenderer(), surface.get());
    }
    imageDB.emplace(filename, texture);
}

Image::~Image() = default;

void Image::render() {
    if (!visible || texture == nullptr) {
        return;
    }
    Vec2 pos = getCombinedPosition();
    drawTexture(texture, pos.getX(), pos.getY(), width, height);
}

bool Image::isAt(double x, double y) {
    if (!visible || !enabled) {
        return false;
    }
    Vec2 pos = getCombinedPosition();
    return hitsBox(pos.getX(), pos.getY(), width, height, x, y);
}

void Image::freeCache() {
    for (auto& entry : imageDB) {
        TexturePtr owned(entry.second);
    }
    imageDB.clear();
}

std::size_t Image::cacheSize() { return imageDB.size(); }
