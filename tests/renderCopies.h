#pragma once

// The copies of textures that this test program hands to SDL: renderCopies.cpp defines
// SDL_RenderCopy for the program, counts each call and forwards it to SDL's own, unchanged.

namespace rendercopies {

// How many SDL_RenderCopy calls the program has made since it started.
long made();

}  // namespace rendercopies
