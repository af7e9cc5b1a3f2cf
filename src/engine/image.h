#pragma once

#include <map>
#include <string>

#include "drawable.h"
#include "texturePtr.h"

// A PNG picture at its natural size. The first Image of a path loads the picture into the
// process-wide cache, and every Image of that path draws the cached texture, which stays valid
// until freeCache (Engine::deinitialize); no Image is drawn after that. A path that names no
// regular file (a FIFO, a folder), or a file that is no PNG, is too large to be a picture of the
// game's or names more pixels in its header than the 1280 x 720 window holds, loads nothing, as a
// missing one.
class Image : public Drawable {
public:
    // width and height are ignored: the size always comes from the picture.
    Image(const std::string& filename, int width, int height);
    ~Image() override;

    std::string getFilename() const { return filename; }

    // Destroys every cached texture and empties the cache (shut-down).
    static void freeCache();

private:
    // Tests read the size of the cache.
    friend class ImageInspector;

    std::string filename;

    // Each path loaded so far, with its texture (none when it could not be made): made by the
    // first Image and deleted by freeCache, so that no texture is left for the destructors that
    // run at exit.
    static std::map<std::string, TexturePtr>* imageDB;
};
