#include <SDL_main.h>

#include <cstring>
#include <iostream>
#include <new>

#include "engine.h"
#include "game.h"
#include "outputQueue.h"
#include "process.h"
#include "game_tests/tests.h"

// SDL2main calls this with the arguments in UTF-8; the process ends with its result: 0, or 1 when
// memory ran out, so that whoever started the game can tell that it was cut short.
int SDL_main(int argc, char* argv[]) {
    Process::prepare();
    if (argc > 1 && std::strcmp(argv[1], "testing") == 0) {
        runTesting();
    }
    // The game's lines never hold a frame or its end, whoever reads them or does not. The
    // self-check prints through stdio too, and keeps the stream as it is.
    OutputQueue::install();
    if (!Engine::initialize("Korvelin", 1280, 720, false, 20, 20)) {
        return 0;
    }
    Game* game = nullptr;
    try {
        game = new Game();
    } catch (const std::bad_alloc&) {
        // Nothing was played, so there is no record; what was built is left to the process's end.
        std::cout << "Out of memory" << std::endl;
        Engine::deinitialize();
        return 1;
    }
    Engine::addObject(game);
    Engine::run();
    const bool outOfMemory = Engine::ranOutOfMemory();
    Engine::getRoot()->removeChild(game);
    delete game;
    Engine::deinitialize();
    return outOfMemory ? 1 : 0;
}

#ifndef main
// Where SDL2main does not supply the process entry itself, hand over to SDL_main here.
int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
#endif
