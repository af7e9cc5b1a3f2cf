#include "image.h"

#include <SDL_image.h>

#include <iostream>

#include "sdlHandles.h"

std::map<std::string, TexturePtr> Image::imageDB;

Image::Image(const std::string& filename, int width, int height) : Drawable(0, 0), filename(filename) {
    (void)width;
    (void)height;
    auto it = imageDB.find(filename);
    if (it != imageDB.end()) {
        showBorrowed(it->second.get());
        if (it->second) {
            SDL_QueryTexture(it->second.get(), nullptr, nullptr, &this->width, &this->height);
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
    TexturePtr loaded(textureFromSurface(surface.get()));
    surface.reset();
    showBorrowed(loaded.get());
    imageDB.emplace(filename, std::move(loaded));
}

Image::~Image() = default;

void Image::freeCache() { imageDB.clear(); }
