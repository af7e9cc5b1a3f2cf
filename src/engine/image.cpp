#include "image.h"

#include <SDL_image.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "regularFile.h"
#include "sdlHandles.h"

namespace {

// Far above any picture of the game's (each under 100 KiB); a larger file is refused unread.
const std::size_t PICTURE_LIMIT = 32 * 1024 * 1024;
// SDL's memory streams count their size in an int.
static_assert(PICTURE_LIMIT <= static_cast<std::size_t>(INT_MAX));
// No picture may hold more pixels than the 1280 x 720 window, which shows no more of one; the
// game's own hold a quarter of that at most. The decoder makes room for every pixel that a header
// names, and decodes as far as the data goes, before it can tell a file cut short: a file of a few
// MiB can name gigabytes, and one within this bound costs at most the decoding of 3.5 MiB of
// pixels.
const std::uint64_t PICTURE_PIXEL_LIMIT = 1280 * 720;

// A PNG file starts with its signature, then its first chunk, IHDR: the chunk's length (13) and
// type, then the picture's width and height, each in four bytes, most significant first.
const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
const char IHDR_LENGTH_AND_TYPE[] = "\0\0\0\x0dIHDR";
const std::size_t SIGNATURE_SIZE = sizeof PNG_SIGNATURE - 1;
const std::size_t CHUNK_START_SIZE = sizeof IHDR_LENGTH_AND_TYPE - 1;
const std::size_t PNG_HEAD_SIZE = SIGNATURE_SIZE + CHUNK_START_SIZE + 8;

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// Whether head, a file's first bytes, starts a PNG whose pixels are within the bound.
bool pngWithinBound(const std::string& head) {
    if (head.size() != PNG_HEAD_SIZE || head.compare(0, SIGNATURE_SIZE, PNG_SIGNATURE) != 0 ||
        head.compare(SIGNATURE_SIZE, CHUNK_START_SIZE, IHDR_LENGTH_AND_TYPE, CHUNK_START_SIZE) != 0) {
        return false;
    }
    const std::uint64_t width = bigEndian32(head, SIGNATURE_SIZE + CHUNK_START_SIZE);
    return width * bigEndian32(head, SIGNATURE_SIZE + CHUNK_START_SIZE + 4) <= PICTURE_PIXEL_LIMIT;
}

// The PNG picture of a regular file no larger than PICTURE_LIMIT whose header names no more than
// PICTURE_PIXEL_LIMIT pixels, decoded as PNG alone; null, as for a file that is not there, for any
// other. The header is read and checked first, so a file refused for it is read no further.
SurfacePtr loadPicture(const std::string& path) {
    std::uintmax_t size = 0;
    const FileDescriptor fd = openRegularFile(path.c_str(), size);
    std::string bytes;
    if (!fd.valid() || size > PICTURE_LIMIT || !readOn(fd, bytes, PNG_HEAD_SIZE, size) || !pngWithinBound(bytes) ||
        !readOn(fd, bytes, PICTURE_LIMIT + 1, size) || bytes.size() > PICTURE_LIMIT) {
        return nullptr;
    }
    // The decoder leaves the stream to its owner.
    const RWopsPtr stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    return stream ? SurfacePtr(IMG_LoadPNG_RW(stream.get())) : nullptr;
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
