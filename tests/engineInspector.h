#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine.h"

// What the tests set and read inside the engine (a friend of Engine).
class EngineInspector {
public:
    // The delta that Engine::getDelta reports until the next frame's clock reading.
    static void setDelta(double d) { Engine::setDelta(d); }
    // The main loop reads this clock (milliseconds, as SDL_GetTicks counts them) in place of
    // SDL_GetTicks; an empty function gives SDL_GetTicks back.
    static void setClock(std::function<std::uint32_t()> clock) { Engine::setClock(std::move(clock)); }
    // Whether the main loop goes on after the current frame.
    static bool running() { return Engine::running(); }
    // What Engine::random returns for the raw generator value r.
    static int scaleRandom(int min, int max, int r) { return Engine::scaleRandom(min, max, r); }
    // Whether the reserve of memory is put aside.
    static bool holdsMemoryReserve() { return Engine::holdsMemoryReserve(); }
    // How long the process has from a termination signal or the loop's return to its end.
    static void setEndBound(std::chrono::milliseconds bound) { Engine::setEndBound(bound); }
};
