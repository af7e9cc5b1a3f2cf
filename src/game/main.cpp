#include <SDL.h>

#include "engine.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    if (!Engine::initialize("Korvelin", 1280, 720, false, 20, 20)) {
        return 0;
    }
    Engine::run();
    Engine::deinitialize();
    return 0;
}
