#include <SDL_main.h>

#include <cstring>

#include "engine.h"
#include "game.h"
#include "process.h"
#include "game_tests/tests.h"

// SDL2main calls this with the arguments in UTF-8; the process ends with its result.
int SDL_main(int argc, char* argv[]) {
    Process::prepare();
    if (argc > 1 && std::strcmp(argv[1], "testing") == 0) {
        runTesting();
    }
    if (!Engine::initialize("Korvelin", 1280, 720, false, 20, 20)) {
        return 0;
    }
    Game* game = new Game();
    Engine::addObject(game);
    Engine::run();
    Engine::getRoot()->removeChild(game);
    delete game;
    Engine::deinitialize();
    return 0;
}

#ifndef main
// Where SDL2main does not supply the process entry itself, hand over to SDL_main here.
int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
#endif
