#include "image.h"

#include <SDL_image.h>

#include <iostream>

std::map<std::string, SDL_Texture*> Image::imageDB;

Image::Image(const std::string& filename, int width, int height) : Drawable(0, 0), filename(filename) {
    (void)width;
    (void)height;
    auto it = imageDB.find(filename);
    if (it != imageDB.end()) {
        showBorrowed(it->second);
        if (it->second != nullptr) {
            SDL_QueryTexture(it->second, nullptr, nullptr, &this->width, &this->height);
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
    // Whether the picture needs blending is decided here, once per path.
    const bool opaque = isOpaque(surface.get());
    SDL_Texture* loaded = textureFromSurface(std::move(surface), opaque).release();
    imageDB.emplace(filename, loaded);
    showBorrowed(loaded);
}

Image::~Image() = default;

void Image::freeCache() {
    for (auto& entry : imageDB) {
        TexturePtr owned(entry.second);
    }
    imageDB.clear();
}

std::size_t Image::cacheSize() { return imageDB.size(); }
