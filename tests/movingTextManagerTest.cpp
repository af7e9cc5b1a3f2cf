/*
 * Checks the scrolling ticker. Notices queue up beyond the right edge at x 1280 with a 20-pixel
 * gap, move left 150 pixels per second of engine delta, restart at the right edge after each full
 * crossing, and are retired after their count of crossings; a count of zero or less never retires
 * them. Most tests call update directly with a delta set through EngineInspector. The tests that
 * run a whole frame first add the ticker to the root, and TearDown detaches it before the
 * unique_ptr frees it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "engine.h"
#include "engineInspector.h"
#include "movingTextManager.h"
#include "testSupport.h"
#include "text.h"

namespace {

const Color WHITE(255, 255, 255, 255);

// Collects each child of the ticker cast to Text, in iteration order; the tests index it in the
// order the notices were added.
std::vector<Text*> notices(MovingTextManager& ticker) {
    std::vector<Text*> texts;
    ticker.iterateChildren([&](Object* o) { texts.push_back(dynamic_cast<Text*>(o)); });
    return texts;
}

double xOf(const Text* t) { return t->getPosition().getX(); }

class MovingTextManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        ticker = std::make_unique<MovingTextManager>();
    }

    void TearDown() override {
        if (Engine::getRoot() != nullptr) {
            Engine::getRoot()->removeChild(ticker.get());
        }
        ticker.reset();
    }

    // One update in which the notices move by exactly `pixels`.
    void step(double pixels) {
        // At 150 pixels per second, a delta of pixels / 150 moves exactly that far; step(75) sets
        // a delta of 0.5.
        EngineInspector::setDelta(pixels / 150.0);
        ticker->update();
    }

    testsupport::HeadlessEngine engine;
    std::unique_ptr<MovingTextManager> ticker;
};

TEST_F(MovingTextManagerTest, QueuesNoticesBehindTheRightEdgeWithAGap) {
    ticker->addText("Stažen soubor", 1, WHITE);
    ticker->addText("Nový úkol", 1, WHITE);
    std::vector<Text*> texts = notices(*ticker);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->getText(), "Stažen soubor");
    ASSERT_GT(texts[0]->getWidth(), 0);
    EXPECT_EQ(xOf(texts[0]), 1280);
    EXPECT_EQ(xOf(texts[1]), 1280 + texts[0]->getWidth() + 20);
    EXPECT_EQ(texts[1]->getPosition().getY(), 0);
}

TEST_F(MovingTextManagerTest, ScrollsAtAHundredFiftyPixelsPerSecond) {
    ticker->addText("A", 1, WHITE);
    ticker->addText("B", 1, WHITE);
    std::vector<Text*> texts = notices(*ticker);
    const double secondAt = xOf(texts[1]);
    // A delta of 0.1 moves each notice 15 pixels.
    EngineInspector::setDelta(0.1);
    ticker->update();
    EXPECT_DOUBLE_EQ(xOf(texts[0]), 1280 - 15.0);
    EXPECT_DOUBLE_EQ(xOf(texts[1]), secondAt - 15.0);
}

// The first frame after the ticker joins the scene moves nothing, leaving the notice at 1280.
TEST_F(MovingTextManagerTest, TheFirstFrameMovesNothing) {
    Engine::addObject(ticker.get());
    ticker->addText("A", 1, WHITE);
    Engine::runFrame();
    EXPECT_EQ(xOf(notices(*ticker)[0]), 1280);
}

TEST_F(MovingTextManagerTest, ANewNoticeEntersBehindTheNoticesInFlight) {
    ticker->addText("A", 1, WHITE);
    Text* first = notices(*ticker)[0];
    const int w = first->getWidth();
    // 0.15 px of movement leaves 1279.85: the entry point drops the fraction.
    step(0.15);
    ticker->addText("B", 1, WHITE);
    // The notice is at 1279.85, taken as 1279, so B's entry point is 1279 + w + 20 = 1299 + w.
    EXPECT_EQ(xOf(notices(*ticker)[1]), 1299 + w);

    // Once the notices in flight are far enough left, new ones enter at the right edge again.
    step(1000);
    ticker->addText("C", 1, WHITE);
    EXPECT_EQ(xOf(notices(*ticker)[2]), 1280);
}

// A notice exactly at -w is kept. Once it passes that point during an engine frame, it is gone
// from the ticker by the end of the frame.
TEST_F(MovingTextManagerTest, RetiresANoticeOnlyOnceItsRightEdgeHasPassed) {
    Engine::addObject(ticker.get());
    ticker->addText("Hotovo", 1, WHITE);
    Text* notice = notices(*ticker)[0];
    const int w = notice->getWidth();

    // Starting at -w + 75, a 75-pixel step lands exactly on -w.
    notice->setPosition(Vec2(-w + 75, 0));
    step(75);
    ASSERT_EQ(notices(*ticker).size(), 1u);
    EXPECT_EQ(xOf(notice), -w);

    // Inside the update pass the retired notice is handed over, and freed after the frame.
    EngineInspector::setDelta(0.001);
    Engine::runFrame();
    EXPECT_TRUE(notices(*ticker).empty());
}

struct PassCase {
    int count;
    int crossings;  // crossings after which the notice is gone; 0 for never
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << "a count of " << c.count << ", ";
    if (c.crossings > 0) {
        *os << "gone after " << c.crossings << " crossings";
    } else {
        *os << "never gone";
    }
}

class MovingTextPassesTest : public MovingTextManagerTest, public ::testing::WithParamInterface<PassCase> {};

// Each step moves 1280 + w + 1 pixels, one pixel past a full crossing from 1280, and a notice with
// crossings left restarts at 1280. A count of zero or less is stepped through ten crossings and
// never leaves.
TEST_P(MovingTextPassesTest, CrossesTheScreenTheGivenNumberOfTimes) {
    const PassCase c = GetParam();
    ticker->addText("Zpráva", c.count, WHITE);
    Text* notice = notices(*ticker)[0];
    const int w = notice->getWidth();
    const int crossings = c.crossings > 0 ? c.crossings : 10;
    for (int i = 1; i <= crossings; ++i) {
        SCOPED_TRACE("crossing " + std::to_string(i));
        step(1280 + w + 1);
        if (i == c.crossings) {
            EXPECT_TRUE(notices(*ticker).empty());
        } else {
            ASSERT_EQ(notices(*ticker).size(), 1u);
            EXPECT_EQ(xOf(notice), 1280);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, MovingTextPassesTest,
                         ::testing::Values(PassCase{1, 1}, PassCase{3, 3}, PassCase{0, 0}, PassCase{-5, 0}),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             // Names read "3Passes" or, for negative counts, "minus5Passes", since
                             // gtest names cannot hold a minus sign.
                             const int n = info.param.count;
                             return (n < 0 ? "minus" + std::to_string(-n) : std::to_string(n)) + "Passes";
                         });

TEST_F(MovingTextManagerTest, NoticesRestartingTogetherQueueWithoutAGap) {
    ticker->addText("První", 0, WHITE);
    ticker->addText("Druhá", 2, WHITE);
    std::vector<Text*> texts = notices(*ticker);
    const int wa = texts[0]->getWidth();
    const int wb = texts[1]->getWidth();

    // The step carries both notices past their crossings together, since B starts at 1280 + wa +
    // 20 and needs wb + 1 more.
    step(1280 + wa + 20 + wb + 1);
    ASSERT_EQ(notices(*ticker).size(), 2u);
    // Restarted together, they line up without the 20-pixel gap: A at 1280, B at 1280 + wa.
    EXPECT_EQ(xOf(texts[0]), 1280);
    EXPECT_EQ(xOf(texts[1]), 1280 + wa);

    // A notice added now enters behind both restarted ones, again without the gap.
    ticker->addText("Třetí", 1, WHITE);
    EXPECT_EQ(xOf(notices(*ticker)[2]), 1280 + wa + wb);
}

TEST_F(MovingTextManagerTest, ClearDeletesTheNoticesButKeepsTheEntryPoint) {
    ticker->addText("A", 0, WHITE);
    ticker->addText("B", 1, WHITE);
    std::vector<Text*> texts = notices(*ticker);
    // This is where a third notice would enter: behind both, each followed by its 20-pixel gap.
    const int next = 1280 + texts[0]->getWidth() + 20 + texts[1]->getWidth() + 20;
    ticker->clear();
    EXPECT_TRUE(notices(*ticker).empty());
    ticker->addText("C", 1, WHITE);
    // clear removes the notices, but the entry point stays where they left it, so C starts behind
    // the space they held.
    EXPECT_EQ(xOf(notices(*ticker)[0]), next);
    // The cleared notices no longer move or come back.
    step(10);
    // After a move, only C remains; the cleared notices are not brought back.
    EXPECT_EQ(notices(*ticker).size(), 1u);
}

}  // namespace
