#pragma once

#include <map>
#include <string>

#include "drawable.h"

// A PNG picture at its natural size. Textures are shared per path through the process-wide
// cache, which owns them until freeCache.
class Image : public Drawable {
public:
    // width and height are ignored: the size always comes from the picture.
    Image(const std::string& filename, int width, int height);
    ~Image() override;

    std::string getFilename() const { return filename; }

    // Destroys every cached texture and empties the cache (shut-down).
    static void freeCache();
    static std::size_t cacheSize();

private:
    std::string filename;

    // Owns every texture it holds; only freeCache destroys them, releasing the map at
    // process end frees the map alone.
    static std::map<std::string, SDL_Texture*> imageDB;
};
