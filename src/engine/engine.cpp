#include "engine.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "group.h"
#include "image.h"
#include "input.h"
#include "outputQueue.h"
#include "process.h"
#include "text.h"
#include "watchdog.h"
#include "window.h"

namespace {

bool initialized = false;
bool isRunning = false;
Group* root = nullptr;
Object* inputRoot = nullptr;
double timeDelta = 0.0;

// Frame clock and frame-rate counter of the running loop.
std::function<std::uint32_t()> testClock;
double oldTime = 0.0;
long ticks = 0;
double totalTime = 0.0;

int passDepth = 0;
std::vector<Object*> pendingDestruction;

// What the game saves when the process has to end before its tear-down; said once at most. The
// watchdog's thread may say them, so they are set, cleared and said under wordsMutex, and one who
// clears them waits for their saying to end.
std::function<bool()> lastWords;
std::mutex wordsMutex;
bool outOfMemory = false;
// Put aside by initialize (and by run, when an earlier run freed it) and freed when an allocation
// fails in a frame, or when run returns, so that the record, the tear-down and the last lines have
// room even under an address-space limit. A plain pointer, exchanged atomically since the watchdog
// frees it too: nothing of the engine is left for the destructors that run at exit.
const std::size_t MEMORY_RESERVE = 4 * 1024 * 1024;
std::atomic<char*> memoryReserve{nullptr};

// The program's own generator: the same values on every platform, 0 to 32767,
// starting from seed 1 until it is seeded.
std::uint32_t randomState = 1;

// Marks one pass of the main loop for the length of a scope.
struct PassScope {
    PassScope() { ++passDepth; }
    ~PassScope() { --passDepth; }
};

// The loop's clock in seconds.
double clockSeconds() { return (testClock ? testClock() : SDL_GetTicks()) / 1000.0; }

// The offscreen and dummy drivers show no window. SDL falls back to them where no display
// can be reached, and a game nobody sees would then run at full speed until killed; they are
// used only when SDL_VIDEODRIVER (or the hint) names them.
bool invisibleDriverNotAskedFor() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0)) {
        return false;
    }
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named == nullptr) {
        return true;
    }
    // The variable may list several drivers, separated by commas.
    std::istringstream names(named);
    std::string name;
    while (std::getline(names, name, ',')) {
        if (SDL_strcasecmp(name.c_str(), driver) == 0) {
            return false;
        }
    }
    return true;
}

// Shuts SDL_image, SDL_ttf and SDL down, in the reverse order of their start; each of the three
// is left as it is when it was not started.
void quitLibraries() {
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

// Taken before the game is built, where memory is most likely still there; a run after an earlier
// one takes it again. False when there is no room for it.
bool keepMemoryReserve() {
    if (memoryReserve.load() == nullptr) {
        memoryReserve.store(new (std::nothrow) char[MEMORY_RESERVE]);
    }
    return memoryReserve.load() != nullptr;
}

void freeMemoryReserve() { delete[] memoryReserve.exchange(nullptr); }

// What became of what the last words keep.
enum class Kept { NOTHING_TO_KEEP, KEPT, LOST };

// Says the last words, if any are set, and forgets them, so that they are said once. Said where
// the program is already failing, so whatever they throw (memory that still runs short) ends
// them and nothing else: what they keep counts as lost then.
Kept sayLastWords() {
    std::lock_guard<std::mutex> lock(wordsMutex);
    std::function<bool()> words = std::move(lastWords);
    lastWords = nullptr;
    if (!words) {
        return Kept::NOTHING_TO_KEEP;
    }
    try {
        return words() ? Kept::KEPT : Kept::LOST;
    } catch (...) {
        return Kept::LOST;
    }
}

bool lastWordsSet() {
    std::lock_guard<std::mutex> lock(wordsMutex);
    return static_cast<bool>(lastWords);
}

// Runs at exit. While last words are set, a game is still running: something called exit in the
// middle of it, as the display library does when its display has gone away (the server ended, or
// another client destroyed the window). The game's record is saved and the exit goes on, with the
// status the library gave it: no destructor that it runs waits on the display, since no SDL handle
// is owned by a static object.
extern "C" void endAtExit() {
    // First, so that no thread of the engine is left to use what the exit's destructors free; one
    // that is ending the process already ends it meanwhile.
    Watchdog::stop();
    if (!lastWordsSet()) {
        return;
    }
    freeMemoryReserve();
    const Kept kept = sayLastWords();
    std::cout << (kept == Kept::LOST ? "Exit during the game: its record could not be written and the program ends at once"
                                     : "Exit during the game: its record is written and the program ends at once")
              << std::endl;
}

// Runs on the watchdog's thread when the process has not ended within its bound of a termination
// signal or of the main loop's return: the main thread is blocked somewhere (a stalled display,
// a frame that never ends) or is still tearing the game down. The record is saved from the copy
// the game published last, unless the main thread has saved it (or is saving it: the words wait).
void endOverdue() {
    freeMemoryReserve();
    switch (sayLastWords()) {
    case Kept::KEPT:
        OutputQueue::say("The game did not end in time: its record is written and the program ends at once\n");
        break;
    case Kept::LOST:
        OutputQueue::say("The game did not end in time: its record could not be written and the program ends at "
                         "once\n");
        break;
    case Kept::NOTHING_TO_KEEP:
        OutputQueue::say("The program did not end in time and ends at once\n");
        break;
    }
    // No destructor runs: the main thread is blocked or tearing down, and one could wait on a
    // stalled display.
    OutputQueue::drain(OutputQueue::DRAIN_BOUND);
    _exit(1);
}

void destroyPending() {
    while (!pendingDestruction.empty()) {
        Object* obj = pendingDestruction.front();
        pendingDestruction.erase(pendingDestruction.begin());
        delete obj;
    }
}

}  // namespace

bool Engine::initialize(const std::string& title, int width, int height, bool fullscreen, int offsetX,
                        int offsetY) {
    try {
        return start(title, width, height, fullscreen, offsetX, offsetY);
    } catch (const std::bad_alloc&) {
        // Memory ran out part way (reading the font, say), or leaves no room for the reserve: every
        // step taken is undone, as for a step that fails.
        std::cout << "Out of memory" << std::endl;
        Group* made = std::exchange(root, nullptr);
        delete made;
        Process::releaseTermination();
        Watchdog::stop();
        Window::close();
        Text::closeFonts();
        quitLibraries();
        return false;
    }
}

bool Engine::start(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY) {
    seedRandom(static_cast<unsigned int>(std::time(nullptr)));
    // The engine takes SIGINT and SIGTERM itself, with the hangup and the CPU-time limit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        std::cout << "SDL_Init Error: " << SDL_GetError() << std::endl;
        return false;
    }
    if (invisibleDriverNotAskedFor()) {
        std::cout << "SDL_Init Error: No display available (the " << SDL_GetCurrentVideoDriver()
                  << " video driver shows no window; name it in SDL_VIDEODRIVER to use it)" << std::endl;
        SDL_Quit();
        return false;
    }
    if (TTF_Init() != 0) {
        std::cout << "SDL_ttf Error: " << SDL_GetError() << std::endl;
        SDL_Quit();
        return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::cout << "SDL_image Error: " << SDL_GetError() << std::endl;
        quitLibraries();
        return false;
    }
    // Every text needs the font: without it the game could show nothing to play.
    if (!Text::loadFont()) {
        std::cout << "SDL_ttf Error: Couldn't open " << Text::FONT_PATH << std::endl;
        quitLibraries();
        return false;
    }
    // A size of 0 asks for the display's size; when the display mode cannot be read the
    // request stays 0 and SDL decides.
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
        if (width == 0) {
            width = mode.w;
        }
        if (height == 0) {
            height = mode.h;
        }
    }
    if (!Window::open(title, width, height, fullscreen, offsetX, offsetY)) {
        Text::closeFonts();
        quitLibraries();
        return false;
    }
    SDL_StartTextInput();
    // A game that could not be ended within a bound of being asked to could hang on a stalled
    // display or output; no thread to spare is taken as no memory to spare.
    if (!Watchdog::start(endOverdue)) {
        throw std::bad_alloc();
    }
    Process::catchTermination(Watchdog::signalled);
    static const bool endAtExitRegistered = std::atexit(endAtExit) == 0;
    (void)endAtExitRegistered;
    root = new Group("Scene root");
    // A game that has no room even for the reserve could not save its record when memory fails.
    if (!keepMemoryReserve()) {
        throw std::bad_alloc();
    }
    initialized = true;
    // Frames run one at a time (tests) measure from here; run() restarts the clock.
    oldTime = clockSeconds();
    ticks = 0;
    totalTime = 0.0;
    return true;
}

void Engine::deinitialize() {
    if (!initialized) {
        return;
    }
    // A game that outlives the engine is no longer one to save at exit, and the calls below talk
    // to the display, which may go away meanwhile.
    {
        std::lock_guard<std::mutex> lock(wordsMutex);
        lastWords = nullptr;
    }
    destroyPending();
    Group* oldRoot = root;
    root = nullptr;
    delete oldRoot;
    inputRoot = nullptr;
    Input::reset();
    // The handles go before the libraries that made them: fonts before SDL_ttf, textures
    // before their renderer, the renderer and the window before SDL.
    Image::freeCache();
    Text::closeFonts();
    Window::close();
    Process::releaseTermination();
    quitLibraries();
    freeMemoryReserve();
    // Last, since each call above can block on a stalled display.
    Watchdog::stop();
    initialized = false;
    isRunning = false;
    timeDelta = 0.0;
}

void Engine::run() {
    if (!initialized) {
        return;
    }
    oldTime = clockSeconds();
    isRunning = true;
    outOfMemory = false;
    timeDelta = 0.0;
    ticks = 0;
    totalTime = 0.0;
    static_cast<void>(keepMemoryReserve());
    Watchdog::loopStarted();
    while (isRunning) {
        try {
            runFrame();
        } catch (const std::bad_alloc&) {
            // The frame was cut short wherever the allocation failed: the record is saved before
            // anything is torn down, with the reserve's room.
            freeMemoryReserve();
            outOfMemory = true;
            std::cout << "Out of memory" << std::endl;
            sayLastWords();
            stop();
        }
    }
    // The tear-down that follows has the reserve's room too, and the watchdog's bound, since it
    // can block on a stalled display as a frame can.
    freeMemoryReserve();
    Watchdog::loopReturned();
}

bool Engine::ranOutOfMemory() { return outOfMemory; }

void Engine::runFrame() {
    if (!initialized) {
        return;
    }
    {
        PassScope pass;
        // The input root is read once, when the frame's dispatch starts.
        Input::update(inputRoot != nullptr ? inputRoot : root);
    }
    // A termination signal ends the loop after this frame, as closing the window does.
    if (Process::takeTermination()) {
        stop();
    }
    {
        PassScope pass;
        root->update();
    }
    Window::clear();
    {
        PassScope pass;
        root->render();
    }
    Window::render();
    destroyPending();

    double newTime = clockSeconds();
    timeDelta = newTime - oldTime;
    oldTime = newTime;
    ticks += 1;
    totalTime += timeDelta;
    if (totalTime > 3.0) {
        double fps = ticks / totalTime;
        totalTime = 0.0;
        ticks = 0;
        std::cout << "FPS: " << fps << " " << timeDelta << std::endl;
    }
}

void Engine::stop() { isRunning = false; }

bool Engine::running() { return isRunning; }

void Engine::addObject(Object* obj) {
    if (root != nullptr) {
        root->addChild(obj);
    }
}

void Engine::setInputRoot(Object* obj) {
    std::cout << "set input " << reinterpret_cast<std::uintptr_t>(obj) << std::endl;
    inputRoot = obj;
}

Object* Engine::getInputRoot() { return inputRoot; }

Group* Engine::getRoot() { return root; }

double Engine::getDelta() { return timeDelta; }

void Engine::setDelta(double d) { timeDelta = d; }

void Engine::setClock(std::function<std::uint32_t()> clock) { testClock = std::move(clock); }

int Engine::nextRandom() {
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void Engine::seedRandom(unsigned int seed) { randomState = seed; }

int Engine::scaleRandom(int min, int max, int r) {
    // The span and the sum are worked out in 64 bits and brought back to 32, so extreme
    // bounds wrap instead of overflowing.
    const auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min)));
    const double offset = std::round(span * (r / 32767.0));
    const std::int64_t result = static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
}

int Engine::random(int min, int max) { return scaleRandom(min, max, nextRandom()); }

void Engine::destroyLater(Object* obj) {
    if (obj == nullptr) {
        return;
    }
    if (passDepth == 0) {
        delete obj;
        return;
    }
    if (std::find(pendingDestruction.begin(), pendingDestruction.end(), obj) == pendingDestruction.end()) {
        pendingDestruction.push_back(obj);
    }
}

void Engine::setLastWords(std::function<bool()> words) {
    std::function<bool()> old;
    std::lock_guard<std::mutex> lock(wordsMutex);
    // The old words go once the lock is given back.
    old = std::exchange(lastWords, std::move(words));
}

bool Engine::holdsMemoryReserve() { return memoryReserve.load() != nullptr; }

void Engine::setEndBound(std::chrono::milliseconds bound) { Watchdog::setBound(bound); }

void Engine::objectDestroyed(Object* obj) {
    if (obj == inputRoot) {
        inputRoot = nullptr;
    }
    Input::objectDestroyed(obj);
    auto it = std::find(pendingDestruction.begin(), pendingDestruction.end(), obj);
    if (it != pendingDestruction.end()) {
        pendingDestruction.erase(it);
    }
}
