#pragma once

#include <map>
#include <string>

#include "clickable.h"
#include "sdlHandles.h"

// A PNG picture at its natural size. Textures are shared per path through the process-wide
// cache, which owns them until freeCache.
class Image : public Clickable {
public:
    // width and height are ignored: the size always comes from the picture.
    Image(const std::string& filename, int width, int height);
    ~Image() override;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    std::string getFilename() const { return filename; }
    bool hasTexture() const { return texture != nullptr; }

    void render() override;
    bool isAt(double x, double y) override;

    // Destroys every cached texture and empties the cache (shut-down).
    static void freeCache();
    static std::size_t cacheSize();

private:
    SDL_Texture* texture = nullptr;  // borrowed from imageDB, never owned here
    int width = 0;
    int height = 0;
    std::string filename;

    // Owns every texture it holds; only freeCache destroys them, releasing the map at
    // process end frees the map alone.
    static std::map<std::string, SDL_Texture*> imageDB;
};
