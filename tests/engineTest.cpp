#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine.h"
#include "group.h"
#include "rectangle.h"
#include "testSupport.h"
#include "window.h"

namespace {

struct RandomCase {
    int min;
    int max;
    int r;
    int expected;
};

class EngineRandomScale : public ::testing::TestWithParam<RandomCase> {};

}  // namespace

TEST_P(EngineRandomScale, RoundsHalvesAwayFromZero) {
    const RandomCase& c = GetParam();
    EXPECT_EQ(Engine::scaleRandom(c.min, c.max, c.r), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineRandomScale,
                         ::testing::Values(RandomCase{10, 20, 0, 10}, RandomCase{10, 20, 32767, 20},
                                           RandomCase{10, 20, 16384, 15}, RandomCase{0, 1, 16383, 0},
                                           RandomCase{0, 1, 16384, 1}, RandomCase{0, 1, 32767, 1},
                                           RandomCase{20, 10, 32767, 10}, RandomCase{20, 10, 0, 20},
                                           RandomCase{-5, 5, 16384, 0}, RandomCase{0, 2000000000, 32767, 2000000000},
                                           RandomCase{-2147483647 - 1, 2147483647, 32767, 2147483647},
                                           RandomCase{-2147483647 - 1, 2147483647, 0, -2147483647 - 1}));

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

TEST(EngineHeadless, WorksWithoutInitialize) {
    EXPECT_EQ(Window::getWidth(), 0);
    EXPECT_EQ(Window::getHeight(), 0);
    EXPECT_EQ(Window::getRenderer(), nullptr);
    EXPECT_EQ(Engine::getRoot(), nullptr);
    Engine::run();  // returns at once
    Engine::deinitialize();
    Rectangle r(5, 5, Color(1, 2, 3, 4));
    Engine::addObject(&r);
    EXPECT_FALSE(r.hasTexture());
}

TEST(EngineInputRoot, PrintsItsLineAndIsForgottenWhenDestroyed) {
    testsupport::CaptureStdout capture;
    auto* g = new Group("modal");
    Engine::setInputRoot(g);
    EXPECT_EQ(Engine::getInputRoot(), g);
    std::ostringstream expected;
    expected << "set input " << reinterpret_cast<std::uintptr_t>(g) << "\n";
    delete g;
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    Engine::setInputRoot(nullptr);
    expected << "set input 0\n";
    EXPECT_EQ(capture.take(), expected.str());
}

class EngineFrames : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::openEngine()); }
    void TearDown() override { testsupport::closeEngine(); }
};

TEST_F(EngineFrames, OpensTheRequestedWindow) {
    EXPECT_EQ(Window::getWidth(), 1280);
    EXPECT_EQ(Window::getHeight(), 720);
    ASSERT_NE(Engine::getRoot(), nullptr);
    EXPECT_EQ(Engine::getRoot()->getName(), "Scene root");
}

TEST_F(EngineFrames, RunEndsAfterTheFrameThatStopped) {
    int updates = 0;
    int clicks = 0;
    auto* r = new Rectangle(100, 100, Color(0, 0, 255, 255));
    r->setOnClickFunc([&](int, int, bool) {
        ++clicks;
        return true;
    });
    Engine::addObject(r);
    struct Counter : Group {
        explicit Counter(int* n) : Group("counter"), n(n) {}
        void update() override { ++*n; }
        int* n;
    } counter(&updates);
    Engine::addObject(&counter);
    // Escape stops the loop, and the click after it in the same frame is still handled.
    testsupport::pushKey(SDL_SCANCODE_ESCAPE);
    testsupport::pushClick(5, 5);
    Engine::run();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(testsupport::readPixel(50, 50), 0x0000FFFFu);
    Engine::getRoot()->removeChildren(false);
    delete r;
}

TEST_F(EngineFrames, QuitStopsWithoutDispatch) {
    int keys = 0;
    Rectangle r(1, 1, Color(0, 0, 0, 255));
    r.setKeyDownFunc([&](const SDL_Scancode&) { return ++keys > 0; });
    Engine::addObject(&r);
    testsupport::pushQuit();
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
    auto* window = new Mortal(&dead);
    Engine::addObject(window);
    bool seenAlive = false;
    int laterClicks = 0;
    window->setOnClickFunc([&](int, int, bool) {
        ++laterClicks;
        if (laterClicks == 1) {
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
    Engine::run();
    EXPECT_DOUBLE_EQ(seen, 0.0);
    Engine::getRoot()->removeChildren(false);
}
