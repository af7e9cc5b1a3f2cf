#include "image.h"

#include <SDL_image.h>

#include <climits>
#include <cstddef>
#include <iostream>
#include <optional>

#include "regularFile.h"
#include "sdlHandles.h"

namespace {

// Far above any picture of the game's (each under 100 KiB); a larger file is refused unread.
const std::size_t PICTURE_LIMIT = 32 * 1024 * 1024;
// SDL's memory streams count their size in an int.
static_assert(PICTURE_LIMIT <= static_cast<std::size_t>(INT_MAX));

// The picture as IMG_Load decodes it, the path's extension the hint for a format without a
// signature, but read from a regular file alone, through readRegularFile; null as for a file that
// is not there.
SurfacePtr loadPicture(const std::string& path) {
    const std::optional<std::string> bytes = readRegularFile(path.c_str(), PICTURE_LIMIT);
    if (!bytes) {
        return nullptr;
    }
    RWopsPtr stream(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())));
    if (!stream) {
        return nullptr;
    }
    const std::size_t dot = path.rfind('.');
    const char* extension = dot == std::string::npos ? nullptr : path.c_str() + dot + 1;
    // The library closes the stream, whether or not it can decode it.
    return SurfacePtr(IMG_LoadTyped_RW(stream.release(), 1, extension));
}

}  // namespace

std::map<std::string, TexturePtr>* Image::imageDB = nullptr;

Image::Image(const std::string& filename, int width, int height) : Drawable(0, 0), filename(filename) {
    (void)width;
    (void)height;
    if (imageDB == nullptr) {
        imageDB = new std::map<std::string, TexturePtr>();
    }
    auto it = imageDB->find(filename);
    if (it != imageDB->end()) {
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
    imageDB->emplace(filename, std::move(loaded));
}

Image::~Image() = default;

void Image::freeCache() {
    delete imageDB;
    imageDB = nullptr;
}
