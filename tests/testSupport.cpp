/*
 * Test helpers that open the engine headless by choosing SDL drivers through the environment,
 * queue synthetic SDL events, inspect the rendered frame and this process's descriptors and
 * address space, and set up temporary surroundings. CaptureStdout points descriptor 1 at a
 * temporary file until take() or destruction puts the saved descriptor back. ScratchDir makes a
 * temporary directory with res linked in and works inside it until destruction, when it returns to
 * the old directory and deletes the temporary one.
 */
#include "testSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine.h"
#include "group.h"
#include "window.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVELIN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVELIN_LEAK_CHECK 1
#endif
#endif
#ifdef KORVELIN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

namespace {

// The variables are set before Engine::initialize, which starts SDL, so they take effect for that
// start. Audio is always the dummy driver, whatever the video drivers are.
bool openWith(const char* videoDriver, const char* renderDriver, int width, int height, bool fullscreen) {
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("SDL_RENDER_DRIVER", renderDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return Engine::initialize("Korvelin", width, height, fullscreen, 20, 20);
}

}  // namespace

HeadlessEngine::HeadlessEngine(int width, int height, Mode mode)
    : isOpen(openWith("dummy", "software", width, height, mode == FULLSCREEN)) {}

HeadlessEngine::HeadlessEngine(const char* videoDriver, const char* renderDriver)
    : isOpen(openWith(videoDriver, renderDriver, 1280, 720, false)) {}

HeadlessEngine::~HeadlessEngine() { Engine::deinitialize(); }

void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void pushButton(int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

void pushClick(int x, int y, bool right) { pushButton(x, y, right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT); }

void pushRelease(int x, int y, bool right) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = x;
    e.button.y = y;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void pushWheel(int amount) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = amount;
    SDL_PushEvent(&e);
}

void pushKey(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

void pushText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // snprintf cuts a longer string to fit SDL's fixed text buffer and always ends it with a
    // terminator.
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8.c_str());
    SDL_PushEvent(&e);
}

void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

std::vector<Object*> childrenOf(Group* g) {
    std::vector<Object*> out;
    g->iterateChildren([&](Object* o) { out.push_back(o); });
    return out;
}

std::string setInputLine(const void* p) {
    std::ostringstream out;
    // The pointer is written as a decimal integer.
    out << "set input " << reinterpret_cast<std::uintptr_t>(p) << "\n";
    return out.str();
}

// The default float format with 15 significant digits keeps no trailing zeros: 15.01 gives
// "15.01", which becomes "15p01".
std::string paramName(double v) {
    std::ostringstream out;
    out << std::setprecision(15) << v;
    std::string name;
    for (char ch : out.str()) {
        if (ch == '-') {
            name += "minus";
        } else if (ch == '.') {
            name += 'p';
        } else {
            name += ch;
        }
    }
    return name;
}

int countLines(const std::string& output, const std::string& line) {
    std::istringstream in(output);
    int count = 0;
    for (std::string each; std::getline(in, each);) {
        // getline drops the '\n', so whole lines are compared exactly; a trailing '\r' prevents a
        // match.
        count += each == line ? 1 : 0;
    }
    return count;
}

Uint32 readPixel(int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    Uint32 pixel = 0;
    // One RGBA8888 pixel read into a Uint32 comes out as 0xRRGGBBAA; the pitch is 4 bytes for one
    // pixel. If the read fails, 0 is returned.
    SDL_RenderReadPixels(Window::getRenderer(), &r, SDL_PIXELFORMAT_RGBA8888, &pixel, 4);
    return pixel;
}

#ifdef KORVELIN_LEAK_CHECK
LeaksIgnored::LeaksIgnored() { __lsan_disable(); }
LeaksIgnored::~LeaksIgnored() { __lsan_enable(); }
#else
LeaksIgnored::LeaksIgnored() = default;
LeaksIgnored::~LeaksIgnored() = default;
#endif

int openDescriptors() {
    int count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", ec); !ec && entry != std::filesystem::directory_iterator();
         entry.increment(ec)) {
        ++count;
    }
    // The directory iterator holds its own descriptor while listing, so it is not counted. If
    // /proc/self/fd cannot be opened, the result is -1.
    return count - 1;
}

bool addressSpaceReservedUpFront() {
#ifdef KORVELIN_LEAK_CHECK
    return true;
#else
    return false;
#endif
}

bool limitAddressSpace(std::size_t headroom) {
#ifdef KORVELIN_LEAK_CHECK
    (void)headroom;
    return false;
#else
    // The first field of statm: the pages mapped now.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) {
        return false;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    // For example, 5000 mapped pages of 4096 bytes give 20480000 bytes, plus the headroom.
    const rlim_t wanted = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    // The soft limit may not exceed a finite hard limit.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    return setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

CaptureStdout::CaptureStdout() {
    // Flushing both streams first sends output buffered before the capture to the real stdout.
    std::cout.flush();
    std::fflush(stdout);
    char tmpl[] = "/tmp/korvelin-stdout-XXXXXX";
    int fd = mkstemp(tmpl);
    path = tmpl;
    savedFd = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    // The temporary file stays open through descriptor 1 after its own descriptor is closed.
    close(fd);
}

std::string CaptureStdout::take() {
    // Only the first call restores stdout; later calls just read the file again.
    if (!taken) {
        std::cout.flush();
        std::fflush(stdout);
        dup2(savedFd, STDOUT_FILENO);
        close(savedFd);
        taken = true;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

CaptureStdout::~CaptureStdout() {
    take();
    std::remove(path.c_str());
}

ScratchDir::ScratchDir() {
    char cwd[4096];
    // If the working directory cannot be read, "." is kept as the fallback.
    oldCwd = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : ".";
    char tmpl[] = "/tmp/korvelin-test-XXXXXX";
    dir = mkdtemp(tmpl);
    std::string res = std::string(KORVELIN_SOURCE_DIR) + "/res";
    if (symlink(res.c_str(), (dir + "/res").c_str()) != 0) {
        std::cout << "cannot link res into " << dir << std::endl;
    }
    if (chdir(dir.c_str()) != 0) {
        std::cout << "cannot enter " << dir << std::endl;
    }
}

void ScratchDir::leaveOutOfRes(const std::string& entry) {
    namespace fs = std::filesystem;
    fs::path here = dir + "/res";
    fs::path there = fs::path(KORVELIN_SOURCE_DIR) / "res";
    std::error_code ec;
    // Removing the res link removes the link only, not the source tree.
    bool laidOut = fs::remove(here, ec);
    // For "res/fonts/a.ttf" the steps are "fonts" and "a.ttf". Each step replaces the current path
    // with a real folder, links every source entry except the step, and descends into the step.
    // The last step, the entry itself, is never created.
    for (const fs::path& step : fs::path(entry).lexically_relative("res")) {
        // create_directory gives false if the folder already exists, so a second call fails to lay
        // out.
        laidOut = laidOut && fs::create_directory(here, ec);
        for (fs::directory_iterator item(there, ec); laidOut && !ec && item != fs::directory_iterator();
             item.increment(ec)) {
            if (item->path().filename() != step) {
                fs::create_symlink(item->path(), here / item->path().filename(), ec);
            }
        }
        laidOut = laidOut && !ec;
        here /= step;
        there /= step;
    }
    if (!laidOut) {
        std::cout << "cannot lay out res without " << entry << " in " << dir << std::endl;
    }
}

ScratchDir::~ScratchDir() {
    if (chdir(oldCwd.c_str()) != 0) {
        std::cout << "cannot return to " << oldCwd << std::endl;
    }
    std::error_code ec;
    // remove_all deletes the symlinks themselves, not their targets.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace testsupport
