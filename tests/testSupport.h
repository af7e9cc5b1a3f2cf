#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Group;
class Object;

// Helpers shared by the tests: a headless window, real SDL events and a scratch working directory.
namespace testsupport {

// While one lives, the engine is open headless: SDL's dummy video driver and software renderer
// (or the drivers named, as SDL_VIDEODRIVER and SDL_RENDER_DRIVER name them), windowed at
// width x height or covering the desktop. Every drawable made meanwhile is to be destroyed before
// it closes the engine again.
class HeadlessEngine {
public:
    enum Mode { WINDOWED, FULLSCREEN };

    explicit HeadlessEngine(int width = 1280, int height = 720, Mode mode = WINDOWED);
    // Windowed at 1280 x 720 with the named drivers.
    HeadlessEngine(const char* videoDriver, const char* renderDriver);
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Whether Engine::initialize succeeded.
    bool opened() const { return isOpen; }

private:
    bool isOpen;
};

// Pushes real SDL events; they are delivered by the next Engine::runFrame (or Input::update).
void pushMotion(int x, int y);
void pushClick(int x, int y, bool right = false);
void pushRelease(int x, int y, bool right = false);
void pushButton(int x, int y, Uint8 button);
void pushWheel(int amount);
void pushKey(SDL_Scancode scancode);
void pushText(const std::string& utf8);
void pushQuit();

// The children of a group, in their order.
std::vector<Object*> childrenOf(Group* g);
// The diagnostic line that Engine::setInputRoot prints for p.
std::string setInputLine(const void* p);

// A number (up to 15 digits) as it may stand in a test case's name: 15.01 as 15p01, -5 as minus5.
std::string paramName(double v);

// How many lines of captured output equal `line` (given without its line break).
int countLines(const std::string& output, const std::string& line);

// Reads one pixel of the last rendered frame as 0xRRGGBBAA.
Uint32 readPixel(int x, int y);

// While one lives, what this thread allocates is not reported as leaked: for the graphics
// libraries that the offscreen driver loads and unloads again without freeing what they hold.
// Does nothing without the leak checker.
class LeaksIgnored {
public:
    LeaksIgnored();
    ~LeaksIgnored();
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

// What inChildWithin gives for a child still running at its deadline, which it then killed; for
// one that a signal ended, that could not be forked or whose status could not be waited for; and
// for one whose body threw or failed an expectation of the running test.
constexpr int CHILD_HUNG = -1;
constexpr int CHILD_ABORTED = -2;
constexpr int CHILD_FAILED = -3;

// Runs body in a forked child and gives its exit status (body's result), so that a fault which
// would hang the code fails the test instead of stalling the run: the child is killed once
// timeoutMs have passed. The child never returns into the test program. Nothing of the child's
// memory comes back, not even its failed expectations, which only turn its status into
// CHILD_FAILED; body's result is taken modulo 256, as any exit status, and 255 stands for that
// failure. For the test programs only (childProcess.cpp), not the benchmarks.
int inChildWithin(int timeoutMs, const std::function<int()>& body);

// How many descriptors this process has open (the entries of /proc/self/fd, less the one that
// reading them takes).
int openDescriptors();

// Holds this process's address space (RLIMIT_AS) to what it maps now and headroom bytes more, for
// a child that must show that it never takes more; false, with no limit set, in the sanitizer
// build, which reserves terabytes of address space up front for its shadow memory and its
// allocator, so that a limit there would bound those reservations and not the program's use.
bool limitAddressSpace(std::size_t headroom);

// Whether this is the sanitizer build, whose programs reserve terabytes of address space up front,
// so that no address-space limit can be set on them a little above what they use.
bool addressSpaceReservedUpFront();

// Captures standard output between construction and take().
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    std::string take();

private:
    std::string path;
    int savedFd;
    bool taken = false;
};

// Makes a fresh directory, links res/ from the source tree into it and makes it the working
// directory until destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    // Once: turns the link res/ into folders down to the folder of entry (a path below res/),
    // whose every other entry links to its counterpart in the source tree, and leaves entry itself
    // out, for the test to put something else there, or nothing.
    void leaveOutOfRes(const std::string& entry);

private:
    std::string dir;
    std::string oldCwd;
};

}  // namespace testsupport
