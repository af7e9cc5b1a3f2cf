#include "image.h"

#include <SDL_image.h>

#include <cstddef>
#include <iostream>

#include "regularStream.h"
#include "sdlHandles.h"

namespace {

// The picture as IMG_Load decodes it, the path's extension the hint for a format without a
// signature, but read from a regular file alone; null as for a file that is not there.
SurfacePtr loadPicture(const std::string& path) {
    RWopsPtr stream = openRegularStream(path.c_str());
    if (!stream) {
        return nullptr;
    }
    const std::size_t dot = path.rfind('.');
    const char* extension = dot == std::string::npos ? nullptr : path.c_str() + dot + 1;
    return SurfacePtr(IMG_LoadTyped_RW(stream.release(), 1, extension));
}

}  // namespace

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
    SurfacePtr surface(loadPicture(filename));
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
