#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class Object;
class Group;

// The process-wide engine: start-up and shut-down, the scene root, the main loop with its
// frame delta, the modal input root, deferred destruction and the program's random numbers.
// What the engine starts and opens for the process (SDL, SDL_ttf and SDL_image, the window and
// its renderer, every font and every cached picture) stays valid from initialize, or from its
// first use, until deinitialize, which releases all of it; a failed initialize undoes every step
// it took.
class Engine {
public:
    Engine() = delete;

    // Starts SDL, SDL_ttf and SDL_image, reads the font, opens the window, creates the scene root
    // and puts a reserve of memory aside (see run); false (with one diagnostic line, and nothing
    // left started) when a step fails, when the font cannot be read, when memory runs out or leaves
    // no room for the reserve ("Out of memory"), or when SDL found only a driver that shows no
    // window (offscreen, dummy) and SDL_VIDEODRIVER did not name it. Until deinitialize, SIGHUP,
    // SIGINT, SIGTERM and SIGXCPU end the main loop after the current frame, each unless it was
    // ignored when initialize ran (Process::catchTermination); and a watchdog ends the process
    // when it has not ended within Watchdog::BOUND of such a signal or of the loop's return: it
    // says the last words, one line on what became of them, and ends the process with status 1,
    // running no destructor.
    static bool initialize(const std::string& title, int width, int height, bool fullscreen, int offsetX,
                           int offsetY);
    // Forgets the last words, destroys the objects awaiting destruction, then the scene root (not
    // its children), forgets the input root and the hovered object, frees the cached pictures and
    // the fonts, closes the window, puts back the signal actions found by initialize, shuts
    // SDL_image, SDL_ttf and SDL down, frees the reserve of memory and stops the watchdog; nothing
    // when not initialised.
    static void deinitialize();
    // The main loop; returns after the frame in which stop() was called, at once when not initialised.
    // A frame that throws std::bad_alloc ends it too: the engine frees the reserve of memory,
    // prints "Out of memory", says the last words and stops the loop, so that the program is torn
    // down as usual with room to do it. The reserve is freed when it returns in any case, for the
    // tear-down, and put aside again by the next run. From its return the process has the
    // watchdog's bound to end, since the tear-down can block on a stalled display too.
    static void run();
    // Whether the last run ended because an allocation failed in a frame (until the next run).
    static bool ranOutOfMemory();
    // One frame of the main loop: input, update, clear, render, present, deferred destruction, clock.
    static void runFrame();
    // Ends the main loop after the current frame.
    static void stop();
    // Adds the object to the scene root; nothing without one.
    static void addObject(Object* obj);
    // Limits input to the object's subtree from the next frame on (null: the whole scene).
    static void setInputRoot(Object* obj);
    static Object* getInputRoot();
    static Group* getRoot();
    // The previous frame's length in seconds (0 in the first frame).
    static double getDelta();
    // An integer from min to max inclusive, drawn from the program's generator.
    static int random(int min, int max);
    // The generator's next raw value, 0 to 32767.
    static int nextRandom();
    // Restarts the generator's sequence from a seed (initialize seeds it from the clock).
    static void seedRandom(unsigned int seed);
    // Destroys an object that its caller has already unlinked: at once outside a pass of the
    // main loop, after the current frame has been presented during one. Null is ignored.
    static void destroyLater(Object* obj);
    // What must not be lost when the game cannot be torn down in order (an empty function:
    // nothing), true when it is kept; replaces the words set before, waiting while they are said,
    // and is said once at most, on the main thread or the watchdog's, so the words must be safe
    // to call from any thread while the main thread is blocked anywhere or goes on. A frame that
    // runs out of memory says them before run returns. Once an initialize has succeeded in this
    // process, a call of exit while they are set (the display library makes one when the display
    // goes away) says them, prints one line on what they kept and ends the process at once with
    // status 1, running no destructor, since one could wait on the lost display. deinitialize
    // forgets them.
    static void setLastWords(std::function<bool()> words);

private:
    friend class Object;
    // The steps of initialize, which undoes them should memory run out.
    static bool start(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY);
    // Tests set the frame delta and the clock, and read the loop's state and the scaling of
    // random values.
    friend class EngineInspector;

    // Called by every Object's destructor.
    static void objectDestroyed(Object* obj);
    // Whether the main loop goes on after the current frame.
    static bool running();
    // The delta that getDelta reports until the next frame's clock reading.
    static void setDelta(double d);
    // The loop reads this clock (milliseconds, as SDL_GetTicks counts them) in place of
    // SDL_GetTicks; an empty function gives SDL_GetTicks back.
    static void setClock(std::function<std::uint32_t()> clock);
    // What random returns for the raw generator value r.
    static int scaleRandom(int min, int max, int r);
    // Whether the reserve of memory is put aside.
    static bool holdsMemoryReserve();
    // How long the process has from a termination signal or the loop's return to its end.
    static void setEndBound(std::chrono::milliseconds bound);
};
