#pragma once

#include <cstddef>

#include "image.h"
#include "sdlHandles.h"

// What the tests read inside the picture cache (a friend of Image).
class ImageInspector {
public:
    // How many paths the cache holds.
    static std::size_t cacheSize() { return Image::imageDB != nullptr ? Image::imageDB->size() : 0; }
};
