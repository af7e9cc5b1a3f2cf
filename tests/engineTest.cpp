/*
 * Tests the engine's public calls and what EngineInspector exposes: scaling of random values, the
 * generator's sequence and range, use without initialize, the input root, window modes, the frame
 * loop driven by a scripted clock, the order of destroyLater, stop and quit, termination signals
 * and the memory reserve. Frame tests share one HeadlessEngine fixture and take their stack
 * objects back out of the scene root before those go out of scope. The fixture also puts the clock
 * back to SDL_GetTicks after each test. Signal cases save the process's action and mask for their
 * signal and restore both afterwards.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "drawableInspector.h"
#include "engine.h"
#include "engineInspector.h"
#include "group.h"
#include "process.h"
#include "rectangle.h"
#include "testSupport.h"
#include "window.h"

namespace {

// One row of the scaling table: the bounds, the raw generator value r in 0..32767, and what
// Engine::random must give for them.
struct RandomCase {
    int min;
    int max;
    int r;
    int expected;
};

// gtest calls this to show a failing row as a readable sentence instead of raw bytes.
void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << "random(" << c.min << ", " << c.max << ") at r = " << c.r << " gives " << c.expected;
}

class EngineRandomScale : public ::testing::TestWithParam<RandomCase> {};

}  // namespace

// The 16383 and 16384 rows sit on either side of the midpoint 16383.5 of 0..32767, so with {0, 1}
// they must give 0 and 1.
TEST_P(EngineRandomScale, RoundsHalvesAwayFromZero) {
    const RandomCase& c = GetParam();
    EXPECT_EQ(EngineInspector::scaleRandom(c.min, c.max, c.r), c.expected);
}

// The ends must hold in every row: r = 0 gives min and r = 32767 gives max, even when min > max.
// They must also hold for the full int range, where max - min = 4294967295 does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Table, EngineRandomScale,
                         ::testing::Values(RandomCase{10, 20, 0, 10}, RandomCase{10, 20, 32767, 20},
                                           RandomCase{10, 20, 16384, 15}, RandomCase{0, 1, 16383, 0},
                                           RandomCase{0, 1, 16384, 1}, RandomCase{0, 1, 32767, 1},
                                           RandomCase{20, 10, 32767, 10}, RandomCase{20, 10, 0, 20},
                                           RandomCase{-5, 5, 16384, 0}, RandomCase{0, 2000000000, 32767, 2000000000},
                                           RandomCase{-2147483647 - 1, 2147483647, 32767, 2147483647},
                                           RandomCase{-2147483647 - 1, 2147483647, 0, -2147483647 - 1}),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             const RandomCase& c = info.param;
                             // Each case gets a distinct name built from min, max and r, ending in
                             // "_at_r" and r.
                             return testsupport::paramName(c.min) + "_to_" + testsupport::paramName(c.max) +
                                    "_at_r" + std::to_string(c.r);
                         });

// Seeding with the same value must replay the same 100 raw values, so a game can repeat a run from
// its seed.
TEST(EngineRandom, UnseededSequenceRepeatsAfterReseed) {
    Engine::seedRandom(1);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(Engine::nextRandom());
    }
    Engine::seedRandom(1);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Engine::nextRandom(), first[i]);
    }
}

TEST(EngineRandom, CoversTheWholeRangeAndNothingElse) {
    Engine::seedRandom(7);
    std::set<int> seen;
    // Two million draws are far more than the 32768 possible values, so a full set means every
    // value in 0..32767 came up and nothing outside it did.
    for (int i = 0; i < 2000000; ++i) {
        int r = Engine::nextRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 32768u);
    for (int i = 0; i < 1000; ++i) {
        int v = Engine::random(3, 5);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
    }
}

// Without Engine::initialize, the window reports 0 by 0 with no renderer and there is no root. run
// returns at once, and deinitialize and addObject are harmless. The added rectangle gets no
// texture because there is no renderer to make one.
TEST(EngineHeadless, WorksWithoutInitialize) {
    EXPECT_EQ(Window::getWidth(), 0);
    EXPECT_EQ(Window::getHeight(), 0);
    EXPECT_EQ(Window::getRenderer(), nullptr);
    EXPECT_EQ(Engine::getRoot(), nullptr);
    Engine::run();  // returns at once
    Engine::deinitialize();
    Rectangle r(5, 5, Color(1, 2, 3, 4));
    Engine::addObject(&r);
    EXPECT_FALSE(DrawableInspector(r).hasTexture());
}

// Only two lines are expected: delete clears the input root without printing, while the explicit
// setInputRoot(nullptr) prints "set input 0".
TEST(EngineInputRoot, PrintsItsLineAndIsForgottenWhenDestroyed) {
    testsupport::CaptureStdout capture;
    auto* g = new Group("modal");
    Engine::setInputRoot(g);
    EXPECT_EQ(Engine::getInputRoot(), g);
    std::ostringstream expected;
    // The line shows the pointer as an unsigned integer, so the expected text is built from the
    // same cast.
    expected << "set input " << reinterpret_cast<std::uintptr_t>(g) << "\n";
    delete g;
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    Engine::setInputRoot(nullptr);
    expected << "set input 0\n";
    EXPECT_EQ(capture.take(), expected.str());
}

class EngineWindowMode : public ::testing::TestWithParam<bool> {};

TEST_P(EngineWindowMode, LogicalSizeStaysTheRequestedOne) {
    const bool fullscreen = GetParam();
    testsupport::HeadlessEngine engine(1280, 720,
                                       fullscreen ? testsupport::HeadlessEngine::FULLSCREEN
                                                  : testsupport::HeadlessEngine::WINDOWED);
    // The logical size is the requested 1280x720 in both modes, so drawing coordinates do not
    // depend on the mode.
    ASSERT_TRUE(engine.opened());
    int logicalW = 0;
    int logicalH = 0;
    SDL_RenderGetLogicalSize(Window::getRenderer(), &logicalW, &logicalH);
    EXPECT_EQ(logicalW, 1280);
    EXPECT_EQ(logicalH, 720);
    if (fullscreen) {
        SDL_DisplayMode desktop;
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        // Otherwise the two cases could not be told apart.
        ASSERT_NE(desktop.w, 1280);
        // In fullscreen the window takes the desktop's size, while the renderer keeps the
        // requested logical size.
        EXPECT_EQ(Window::getWidth(), desktop.w);
        EXPECT_EQ(Window::getHeight(), desktop.h);
    } else {
        EXPECT_EQ(Window::getWidth(), 1280);
        EXPECT_EQ(Window::getHeight(), 720);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineWindowMode, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Fullscreen" : "Windowed");
                         });

class EngineFrames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.opened()); }
    // An empty std::function restores SDL_GetTicks, so a scripted clock cannot leak into later
    // tests.
    void TearDown() override { EngineInspector::setClock(nullptr); }

    testsupport::HeadlessEngine engine;
};

namespace {

// Drives the real loop over a scripted clock: run() reads the first tick value when it
// starts and one more after each frame, and the loop stops after the frame that read the
// last one. Returns what the frames printed; deltas, when given, gets the delta that each
// frame's update saw.
std::string runOverTicks(const std::vector<std::uint32_t>& ticks, std::vector<double>* deltas = nullptr) {
    // Counts updates and calls Engine::stop on the last scripted frame, optionally recording each
    // frame's delta.
    struct Script : Group {
        Script(std::size_t frames, std::vector<double>* deltas) : Group("script"), frames(frames), deltas(deltas) {}
        void update() override {
            if (deltas != nullptr) {
                deltas->push_back(Engine::getDelta());
            }
            if (++done == frames) {
                Engine::stop();
            }
        }
        std::size_t frames;
        std::vector<double>* deltas;
        std::size_t done = 0;
    } script(ticks.size() - 1, deltas);
    std::size_t next = 0;
    // ticks.at throws once the loop reads past the script, so an extra read fails loudly instead
    // of reading garbage. next and ticks are captured by reference, which is why the clock is
    // reset before they go out of scope.
    EngineInspector::setClock([&] { return ticks.at(next++); });
    Engine::addObject(&script);
    testsupport::CaptureStdout capture;
    Engine::run();
    // script lives on this stack frame, so it must leave the scene root before the function
    // returns.
    Engine::getRoot()->removeChild(&script);
    EngineInspector::setClock(nullptr);
    return capture.take();
}

// Tick values that start at 0 and advance by each step in turn.
std::vector<std::uint32_t> ticksAfter(const std::vector<std::uint32_t>& steps) {
    // For example, steps {1000, 1000} give ticks {0, 1000, 2000}.
    std::vector<std::uint32_t> ticks{0};
    for (std::uint32_t step : steps) {
        ticks.push_back(ticks.back() + step);
    }
    return ticks;
}

}  // namespace

TEST_F(EngineFrames, UpdatesSeeThePreviousFrameLength) {
    std::vector<double> deltas;
    // Deltas come from differences between clock readings in milliseconds. The first frame sees 0,
    // the second sees (5016 - 5000) / 1000 = 0.016, and the third sees (5050 - 5016) / 1000 =
    // 0.034. The last tick 5051 is read after the third frame and reaches no update.
    runOverTicks({5000, 5016, 5050, 5051}, &deltas);
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_DOUBLE_EQ(deltas[0], 0.0);
    EXPECT_NEAR(deltas[1], 0.016, 1e-9);
    EXPECT_NEAR(deltas[2], 0.034, 1e-9);
}

TEST_F(EngineFrames, FrameRateLineAfterMoreThanThreeSeconds) {
    // Exactly 3 s is not enough; 1 ms more prints 4 frames in 3.001 s.
    std::vector<std::uint32_t> steps{1000, 1000, 1000, 1};
    // Then, counted afresh: 180 frames in 2.991 s, and a 181st of 17 ms makes 3.008 s.
    steps.insert(steps.end(), 111, 17);
    // The 111 frames of 17 ms and 69 frames of 16 ms add up to 1887 + 1104 = 2991 ms over 180
    // frames.
    steps.insert(steps.end(), 69, 16);
    steps.push_back(17);
    // A frame after the line starts a new count.
    steps.push_back(16);
    // 4 / 3.001 = 1.33289 and 181 / 3.008 = 60.1729. The second figure in each line equals the
    // length of the frame that printed it: 0.001 s and 0.017 s.
    EXPECT_EQ(runOverTicks(ticksAfter(steps)), "FPS: 1.33289 0.001\nFPS: 60.1729 0.017\n");
}

TEST_F(EngineFrames, HandedOverObjectsDieAfterThePresentInTheirOrder) {
    std::vector<std::string> log;
    // Logs its destruction and hands its heir over from its destructor.
    struct Mortal : Group {
        Mortal(const std::string& name, std::vector<std::string>* log, Object* heir = nullptr)
            : Group(name), log(log), heir(heir) {}
        ~Mortal() override {
            log->push_back("destroy " + name);
            Engine::destroyLater(heir);
        }
        std::vector<std::string>* log;
        Object* heir;
    };
    // Logs its render, so the log shows whether destruction came before or after the frame was
    // drawn.
    struct Painter : Group {
        explicit Painter(std::vector<std::string>* log) : Group("painter"), log(log) {}
        void render() override { log->push_back("render"); }
        std::vector<std::string>* log;
    } painter(&log);
    auto* heir = new Mortal("heir", &log);
    auto* first = new Mortal("first", &log, heir);
    auto* second = new Mortal("second", &log);
    auto* third = new Mortal("third", &log);
    Rectangle trigger(10, 10, Color(0, 0, 0, 255));
    // The objects are handed over in the order third, first, second, and they must die in that
    // order rather than in creation order.
    trigger.setOnClickFunc([&](int, int, bool) {
        Engine::destroyLater(third);
        Engine::destroyLater(first);
        Engine::destroyLater(second);
        log.push_back("handed over");
        return true;
    });
    Engine::addObject(&trigger);
    Engine::addObject(&painter);
    testsupport::pushClick(5, 5);
    Engine::runFrame();
    // The heir, handed over while the list is emptied, dies at once, inside its handler's destructor.
    EXPECT_EQ(log, (std::vector<std::string>{"handed over", "render", "destroy third", "destroy first",
                                             "destroy heir", "destroy second"}));
    // trigger and painter are on the stack, so the root gives them up before the test ends.
    Engine::getRoot()->removeChildren(false);
}

TEST_F(EngineFrames, OpensTheRequestedWindow) {
    EXPECT_EQ(Window::getWidth(), 1280);
    EXPECT_EQ(Window::getHeight(), 720);
    ASSERT_NE(Engine::getRoot(), nullptr);
    // The default HeadlessEngine opens 1280x720 with a root named "Scene root".
    EXPECT_EQ(Engine::getRoot()->getName(), "Scene root");
}

TEST_F(EngineFrames, RunEndsAfterTheFrameThatStopped) {
    int updates = 0;
    int clicks = 0;
    std::vector<SDL_Scancode> keys;
    auto* r = new Rectangle(100, 100, Color(0, 0, 255, 255));
    r->setOnClickFunc([&](int, int, bool) {
        ++clicks;
        return true;
    });
    r->setKeyDownFunc([&](const SDL_Scancode& sc) {
        keys.push_back(sc);
        return true;
    });
    Engine::addObject(r);
    struct Counter : Group {
        explicit Counter(int* n) : Group("counter"), n(n) {}
        void update() override { ++*n; }
        int* n;
    } counter(&updates);
    Engine::addObject(&counter);
    // Escape stops the loop and still reaches the key callbacks; the events after it in the
    // same frame are still handled.
    testsupport::pushKey(SDL_SCANCODE_ESCAPE);
    testsupport::pushClick(5, 5);
    testsupport::pushKey(SDL_SCANCODE_A);
    Engine::run();
    // One update means the loop stopped after the frame in which Escape arrived, not before it
    // ran.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, (std::vector<SDL_Scancode>{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_A}));
    // The frame was drawn and presented before run returned: the pixel inside the rectangle holds
    // its blue, Color(0, 0, 255, 255).
    EXPECT_EQ(testsupport::readPixel(50, 50), 0x0000FFFFu);
    Engine::getRoot()->removeChildren(false);
    delete r;
}

TEST_F(EngineFrames, QuitStopsWithoutDispatch) {
    int keys = 0;
    Rectangle r(1, 1, Color(0, 0, 0, 255));
    // The handler counts its calls, so keys stays 0 only if no key event reached it at all.
    r.setKeyDownFunc([&](const SDL_Scancode&) { return ++keys > 0; });
    Engine::addObject(&r);
    testsupport::pushQuit();
    // Only a quit event is queued, so run returning shows quit ends the loop, and keys == 0 shows
    // it is not dispatched as a key.
    Engine::run();
    EXPECT_EQ(keys, 0);
    Engine::getRoot()->removeChildren(false);
}

TEST_F(EngineFrames, DestroyLaterDuringAPassWaitsForThePresent) {
    struct Mortal : Rectangle {
        explicit Mortal(bool* dead) : Rectangle(10, 10, Color(0, 0, 0, 255)), dead(dead) {}
        ~Mortal() override { *dead = true; }
        bool* dead;
    };
    bool dead = false;
    // Allocated with new and never deleted by the test; only the engine's destroyLater ends it,
    // which sets dead.
    auto* window = new Mortal(&dead);
    Engine::addObject(window);
    bool seenAlive = false;
    int laterClicks = 0;
    window->setOnClickFunc([&](int, int, bool) {
        ++laterClicks;
        if (laterClicks == 1) {
            // The first click detaches the window and hands it over twice. It must still be alive
            // inside the handler, which seenAlive records.
            Engine::getRoot()->removeChild(window);
            Engine::destroyLater(window);
            Engine::destroyLater(window);  // handing it over twice destroys it once
            seenAlive = !dead;
        }
        return true;
    });
    Engine::setInputRoot(window);
    testsupport::pushClick(1, 1);
    testsupport::pushClick(1, 1);  // the input root of this frame still holds the window
    Engine::runFrame();
    EXPECT_TRUE(seenAlive);
    // The second click still reaches the window after its removal, and it dies only after the
    // frame.
    EXPECT_EQ(laterClicks, 2);
    EXPECT_TRUE(dead);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);  // destroying the input root gives input back
}

TEST_F(EngineFrames, FirstFrameSeesNoDelta) {
    double seen = -1;
    struct Watch : Group {
        explicit Watch(double* seen) : Group("watch"), seen(seen) {}
        void update() override { *seen = Engine::getDelta(); }
        double* seen;
    } watch(&seen);
    Engine::addObject(&watch);
    Engine::stop();  // has no effect before run
    struct StopAfterOne : Group {
        StopAfterOne() : Group("stop") {}
        void update() override { Engine::stop(); }
    } stopper;
    Engine::addObject(&stopper);
    // stopper ends the loop after the first frame, whose update must see a delta of 0.
    Engine::run();
    EXPECT_DOUBLE_EQ(seen, 0.0);
    Engine::getRoot()->removeChildren(false);
}

namespace {

using SignalHandler = void (*)(int);

// Counts calls to countSignal; it is volatile sig_atomic_t because the handler writes it.
volatile std::sig_atomic_t ownSignals = 0;

extern "C" void countSignal(int) { ownSignals = ownSignals + 1; }

// Reads the current action without changing it, because the new-action argument is null.
SignalHandler handlerOf(int sig) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    return current.sa_handler;
}

// A signal that asks the game to end: the hangup, the interrupt, the termination and the
// CPU-time limit.
struct TerminationSignal {
    const char* name;
    int sig;
};

// One starting action for a signal: before is installed ahead of the engine, and endsTheLoop is
// whether the signal should stop the loop.
struct ActionBefore {
    const char* name;
    SignalHandler before;  // what the process does on the signal when the engine starts
    bool endsTheLoop;
};

void PrintTo(const TerminationSignal& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ActionBefore& c, std::ostream* os) { *os << c.name; }

using TerminationCase = std::tuple<TerminationSignal, ActionBefore>;

// Each case starts from its own action for its signal, with the signal unblocked; the process's
// own action and mask come back afterwards.
class EngineTermination : public ::testing::TestWithParam<TerminationCase> {
protected:
    void SetUp() override {
        sig = std::get<0>(GetParam()).sig;
        // Keeps the process's action so TearDown can put it back whatever the case installed.
        ASSERT_EQ(sigaction(sig, nullptr, &original), 0);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        sigaddset(&unblocked, sig);
        // The signal may be blocked in the test process; unblocking it ensures raise delivers it
        // at once. The old mask is kept for TearDown.
        ASSERT_EQ(sigprocmask(SIG_UNBLOCK, &unblocked, &originalMask), 0);
        ownSignals = 0;
    }
    void TearDown() override {
        sigaction(sig, &original, nullptr);
        sigprocmask(SIG_SETMASK, &originalMask, nullptr);
    }

    int sig = 0;
    struct sigaction original {};
    sigset_t originalMask{};
};

}  // namespace

TEST_P(EngineTermination, IgnoredStaysIgnoredAndTheEarlierActionComesBack) {
    const ActionBefore& c = std::get<1>(GetParam());
    struct sigaction before {};
    before.sa_handler = c.before;
    sigemptyset(&before.sa_mask);
    sigaddset(&before.sa_mask, SIGUSR1);  // tells the action put back from one made anew
    ASSERT_EQ(sigaction(sig, &before, nullptr), 0);

    // The first frame raises the signal; the second sees whether the loop is still to go on.
    struct Script : Group {
        explicit Script(int sig) : Group("script"), sig(sig) {}
        void update() override {
            if (++frames == 1) {
                // Records the action in force while the engine runs, before the signal arrives.
                whileRunning = handlerOf(sig);
                raise(sig);
            } else {
                goesOn = EngineInspector::running();
                Engine::stop();
            }
        }
        int sig;
        int frames = 0;
        SignalHandler whileRunning = nullptr;
        bool goesOn = false;
    } script(sig);
    {
        testsupport::HeadlessEngine engine;
        ASSERT_TRUE(engine.opened());
        Engine::addObject(&script);
        Engine::run();
        Engine::getRoot()->removeChild(&script);
    }

    // Two frames in every case: the signal raised in frame 1 does not cut that frame short.
    EXPECT_EQ(script.frames, 2);
    EXPECT_EQ(script.goesOn, !c.endsTheLoop);
    if (c.before == SIG_IGN) {
        // An ignored signal stays ignored, as under nohup, so the loop goes on.
        EXPECT_EQ(script.whileRunning, SIG_IGN);
    } else {
        // Otherwise the engine installs its own handler. Under SIG_DFL the process survives the
        // raise, and countSignal never runs, which the next check confirms.
        EXPECT_NE(script.whileRunning, c.before);
    }
    EXPECT_EQ(ownSignals, 0);
    struct sigaction after {};
    ASSERT_EQ(sigaction(sig, nullptr, &after), 0);
    // The same action comes back, mask included; SIGUSR1 is in it only because the test put it
    // there.
    EXPECT_EQ(after.sa_handler, c.before);
    EXPECT_TRUE(sigismember(&after.sa_mask, SIGUSR1));
}

// The four signals by the three starting actions make twelve cases, named like
// "Hangup_IgnoredAsUnderNohup".
INSTANTIATE_TEST_SUITE_P(Table, EngineTermination,
                         ::testing::Combine(::testing::Values(TerminationSignal{"Hangup", SIGHUP},
                                                              TerminationSignal{"Interrupt", SIGINT},
                                                              TerminationSignal{"Terminate", SIGTERM},
                                                              TerminationSignal{"CpuTimeLimit", SIGXCPU}),
                                            ::testing::Values(ActionBefore{"IgnoredAsUnderNohup", SIG_IGN, false},
                                                              ActionBefore{"OwnHandler", countSignal, true},
                                                              ActionBefore{"Default", SIG_DFL, true})),
                         [](const ::testing::TestParamInfo<TerminationCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A termination signal that comes while the loop reads the request is taken by the next read, not
// lost: each signal here is sent only once the one before it was taken, so a lost one is never
// taken. A read and a separate clear lost about one in ten thousand.
TEST(ProcessTermination, NoSignalIsLostWhileTheLoopTakesTheRequest) {
    const int SIGNALS = 200000;
    // Installs the termination handler for the test thread and process; releaseTermination undoes
    // it once the sender is done.
    Process::catchTermination();
    std::atomic<int> taken{0};
    std::atomic<bool> lost{false};
    std::atomic<bool> done{false};
    // pthread_kill aims each SIGTERM at this thread, the one that calls takeTermination.
    const pthread_t receiver = pthread_self();
    std::thread sender([&] {
        // Sends the next signal only after the previous one was taken, so at most one is pending
        // at a time.
        for (int i = 0; i < SIGNALS && !lost.load(); ++i) {
            pthread_kill(receiver, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // Busy-waits for the take; 2 s without it marks the signal lost and stops the sender.
            while (taken.load() <= i && !lost.load()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    lost.store(true);
                }
            }
        }
        done.store(true);
    });
    while (!done.load()) {
        // Each true return counts one taken request; a signal lost between read and clear would
        // leave taken stuck at i.
        if (Process::takeTermination()) {
            taken.fetch_add(1);
        }
    }
    sender.join();
    Process::releaseTermination();
    // taken + 1 is the number of the signal that was never taken.
    EXPECT_FALSE(lost.load()) << "signal " << taken.load() + 1 << " was lost";
    EXPECT_EQ(taken.load(), SIGNALS);
}

// The reserve of memory is put aside by the engine's start, freed before the last words of a frame
// that ran out of memory are said and when the loop returns, and put aside again by the next run.
TEST(EngineMemoryReserve, StandsFromTheStartAndGoesBeforeTheLastWordsOfAFrameThatRanOut) {
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    EXPECT_TRUE(EngineInspector::holdsMemoryReserve()) << "the engine started without its reserve";

    struct RunsOut : Group {
        RunsOut() : Group("runs out") {}
        // Throwing bad_alloc from an update stands for a frame that runs out of memory.
        void update() override { throw std::bad_alloc(); }
    } runsOut;
    int said = 0;
    bool reserveWhenSaid = true;
    Engine::setLastWords([&] {
        ++said;
        reserveWhenSaid = EngineInspector::holdsMemoryReserve();
        return true;
    });
    Engine::addObject(&runsOut);
    {
        testsupport::CaptureStdout out;
        Engine::run();
        // The loop catches the bad_alloc, prints this line and returns instead of letting the
        // exception escape run.
        EXPECT_EQ(out.take(), "Out of memory\n");
    }
    Engine::getRoot()->removeChild(&runsOut);
    // After the failed run, ranOutOfMemory is true, the last words were said once with the reserve
    // already freed, and no reserve remains.
    EXPECT_TRUE(Engine::ranOutOfMemory());
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(reserveWhenSaid) << "the last words were said with the reserve still held";
    EXPECT_FALSE(EngineInspector::holdsMemoryReserve());

    struct StopsAtOnce : Group {
        StopsAtOnce() : Group("stops") {}
        void update() override {
            // Records whether this second run set the reserve aside again before its first frame.
            reserveInTheLoop = EngineInspector::holdsMemoryReserve();
            Engine::stop();
        }
        bool reserveInTheLoop = false;
    } stops;
    Engine::addObject(&stops);
    Engine::run();
    Engine::getRoot()->removeChild(&stops);
    EXPECT_TRUE(stops.reserveInTheLoop) << "the next run did not put the reserve aside again";
    // The reserve is freed again when the loop returns, and the last words are said only for the
    // frame that ran out.
    EXPECT_FALSE(EngineInspector::holdsMemoryReserve());
    EXPECT_EQ(said, 1) << "the last words were said twice";
}
