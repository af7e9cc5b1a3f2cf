#include "regularStream.h"

#include <unistd.h>

#include <cstdio>

#include "regularFile.h"

RWopsPtr openRegularStream(const char* path) {
    const int fd = openRegularFile(path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    // From here the stream closes the file, and the file its descriptor.
    RWopsPtr stream(SDL_RWFromFP(file, SDL_TRUE));
    if (!stream) {
        std::fclose(file);
    }
    return stream;
}
