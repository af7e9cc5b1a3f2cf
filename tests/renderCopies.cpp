#include "renderCopies.h"

#include <SDL.h>
#include <dlfcn.h>

// Defined here, SDL_RenderCopy takes the place of SDL's for the whole program, the engine's
// static library included; SDL's own calls inside the shared library keep to SDL's. Each call is
// counted and forwarded to the next definition, SDL's.
namespace {

long copies = 0;

}  // namespace

namespace rendercopies {

long made() { return copies; }

}  // namespace rendercopies

extern "C" int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                              const SDL_Rect* dest) {
    using Copy = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
    static const auto real = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "SDL_RenderCopy"));
    ++copies;
    return real(renderer, texture, source, dest);
}
