#include "startFaults.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <optional>

// Defined here, these take the place of the libraries' start calls for the whole program; each
// forwards to the next definition, the library's.
namespace {

std::optional<startfaults::Library> armed;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the armed fault strikes this start; it strikes once.
bool strikes(startfaults::Library library) {
    if (armed != library) {
        return false;
    }
    armed.reset();
    return true;
}

}  // namespace

namespace startfaults {

void arm(Library library) { armed = library; }

void disarm() { armed.reset(); }

}  // namespace startfaults

extern "C" {

int TTF_Init(void) {
    static const auto real = next<int (*)(void)>("TTF_Init");
    if (strikes(startfaults::Library::FONTS)) {
        return SDL_SetError("the font library was kept from starting");
    }
    return real();
}

// Without PNG support: what it can start of the rest, and the error of the part it could not.
int IMG_Init(int flags) {
    static const auto real = next<int (*)(int)>("IMG_Init");
    if (strikes(startfaults::Library::PICTURES)) {
        const int started = real(flags & ~IMG_INIT_PNG);
        SDL_SetError("PNG support was kept from starting");
        return started;
    }
    return real(flags);
}

}  // extern "C"
