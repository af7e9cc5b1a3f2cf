/*
 * Checks how the engine dispatches queued SDL events to scene objects: hover in and out, clicks,
 * wheel, keys and text, the input root, and forgetting a hovered object that leaves the scene or
 * is destroyed. Each test places Logged rectangles in a group named scene under the root. Every
 * callback appends one entry to the fixture's log, so a test states the expected order as a list
 * of strings. InputInspector reads the hovered object between frames or inside callbacks. The
 * parameterised suite repeats one removal check for each way a Group can take a child out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine.h"
#include "group.h"
#include "input.h"
#include "inputInspector.h"
#include "rectangle.h"
#include "testSupport.h"

namespace {

// A rectangle that logs every callback it receives under its label.
class Logged : public Rectangle {
public:
    // Places a w by h rectangle at (x, y) and binds every callback to log an entry prefixed by the
    // label. The callbacks capture the log pointer, so the vector must outlive the rectangle.
    Logged(const std::string& label, std::vector<std::string>* log, int x, int y, int w, int h)
        : Rectangle(w, h, Color(200, 200, 200, 255)) {
        setPosition(Vec2(x, y));
        setOnInFunc([=](int, int) { return record(log, label + " in"); });
        setOnOutFunc([=](int, int) { return record(log, label + " out"); });
        setOnClickFunc([=](int cx, int cy, bool right) {
            return record(log, label + " click " + std::to_string(cx) + "," + std::to_string(cy) +
                                   (right ? " right" : " left"));
        });
        setOnScrollFunc([=](int amount) { return record(log, label + " wheel " + std::to_string(amount)); });
        setKeyDownFunc([=](const SDL_Scancode& sc) { return record(log, label + " key " + std::to_string(sc)); });
        setOnTextFunc([=](const char* t) { return record(log, label + " text " + t); });
    }

    // Appends the entry and returns false; every Logged callback returns through here.
    static bool record(std::vector<std::string>* log, const std::string& entry) {
        log->push_back(entry);
        return false;
    }
};

class InputDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        scene = new Group("scene");
        Engine::addObject(scene);
    }
    // The scene's children are destroyed first, then everything under the root, scene included.
    void TearDown() override {
        scene->removeChildren(true);
        Engine::getRoot()->removeChildren(true);
    }
    // Creates a Logged rectangle that writes to the fixture's log and puts it in the scene; it is
    // 100 by 100 unless a size is given.
    Logged* add(const std::string& label, int x, int y, int w = 100, int h = 100) {
        auto* l = new Logged(label, &log, x, y, w, h);
        scene->addChild(l);
        return l;
    }

    testsupport::HeadlessEngine engine;
    Group* scene = nullptr;
    std::vector<std::string> log;
};

}  // namespace

// Each motion gives onIn to the object newly under the pointer and onOut to the one it left. The
// last motion, at (500, 500), hits nothing, so B only gets its out.
TEST_F(InputDispatch, HoverMovesFromObjectToObject) {
    add("A", 0, 0);
    Logged* b = add("B", 200, 0);
    testsupport::pushMotion(10, 10);
    testsupport::pushMotion(210, 10);
    testsupport::pushMotion(500, 500);
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"A in", "A out", "B in", "B out"}));
    (void)b;
}

// The wheel is tested at the position where the last motion ended, which is (0, 0) before any
// motion. A click does not move that position, so the second wheel goes to B at (310, 310) even
// though the click lay inside A.
TEST_F(InputDispatch, WheelIsTestedWhereTheLastMotionEnded) {
    add("A", 0, 0, 50, 50);
    add("B", 300, 300, 50, 50);
    testsupport::pushWheel(1);             // no motion yet: tested at (0, 0)
    testsupport::pushMotion(310, 310);
    testsupport::pushClick(20, 20);        // a click does not move the wheel's position
    testsupport::pushWheel(-2);
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"A wheel 1", "B in", "A click 20,20 left", "B wheel -2"}));
}

// The middle button is logged as a left click. Bounds are inclusive: A at 10 with width 10 covers
// 10 through 20, so (20, 20) and (10, 10) hit while (21, 10) misses.
TEST_F(InputDispatch, ButtonsAndInclusiveEdges) {
    add("A", 10, 10, 10, 10);
    testsupport::pushButton(20, 20, SDL_BUTTON_MIDDLE);
    testsupport::pushClick(10, 10, true);
    testsupport::pushClick(21, 10);
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"A click 20,20 left", "A click 10,10 right"}));
}

// Keys and text ignore position and visibility but skip the disabled C. They reach the most
// recently added object first, B, then A, whose key callback here is the replaced one.
TEST_F(InputDispatch, KeysAndTextReachHiddenObjectsLastFirstUntilTaken) {
    Logged* a = add("A", 0, 0);
    Logged* b = add("B", 500, 500);
    Logged* c = add("C", 900, 600);
    b->setVisible(false);
    c->setEnabled(false);
    a->setKeyDownFunc([&](const SDL_Scancode&) { return Logged::record(&log, "A key taken"); });
    testsupport::pushKey(SDL_SCANCODE_B);
    testsupport::pushText("ž");
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"B key 5", "A key taken", "B text ž", "A text ž"}));
}

// With its event position ignored, a hidden 5 by 5 rectangle still gets a click at (600, 600) and
// an in from motion far outside it.
TEST_F(InputDispatch, IgnoringThePositionReachesEverywhere) {
    Logged* a = add("A", 0, 0, 5, 5);
    a->ignoreEventPosition(true);
    a->setVisible(false);
    testsupport::pushClick(600, 600);
    testsupport::pushMotion(700, 700);
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"A click 600,600 left", "A in"}));
}

// A root set inside a click callback only applies from the next frame. The second click in the
// same frame still reaches A, and only the click in the next frame goes to the menu's item.
TEST_F(InputDispatch, NewInputRootTakesEffectNextFrame) {
    Logged* a = add("A", 0, 0);
    auto* menu = new Group("menu");
    auto* item = new Logged("M", &log, 0, 0, 100, 100);
    menu->addChild(item);
    scene->addChild(menu);
    scene->removeChild(menu);  // the menu is outside the scene, reached only as input root
    a->setOnClickFunc([&](int, int, bool) {
        Engine::setInputRoot(menu);
        return Logged::record(&log, "A opens");
    });
    testsupport::pushClick(5, 5);
    testsupport::pushClick(6, 6);
    Engine::runFrame();
    testsupport::pushClick(7, 7);
    Engine::runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"A opens", "A opens", "M click 7,7 left"}));
    // The root is cleared before the menu and its item are freed, because the fixture's teardown
    // no longer reaches them.
    Engine::setInputRoot(nullptr);
    menu->removeChildren(true);
    delete menu;
}

// Taking the holder out of the scene, or destroying its children, clears the hovered object at
// once and without an onOut, so the log holds only in entries.
TEST_F(InputDispatch, RemovingOrDestroyingTheHoveredObjectForgetsItSilently) {
    auto* holder = new Group("holder");
    auto* inner = new Logged("I", &log, 0, 0, 100, 100);
    holder->addChild(inner);
    scene->addChild(holder);
    testsupport::pushMotion(10, 10);
    Engine::runFrame();
    EXPECT_EQ(InputInspector::hovered(), inner);
    scene->removeChild(holder);
    EXPECT_EQ(InputInspector::hovered(), nullptr);

    scene->addChild(holder);
    testsupport::pushMotion(11, 11);
    Engine::runFrame();
    EXPECT_EQ(InputInspector::hovered(), inner);
    holder->removeChildren(true);
    EXPECT_EQ(InputInspector::hovered(), nullptr);
    scene->removeChild(holder);
    delete holder;

    // A modal object outside the scene: destroying it forgets it as hovered and as input root.
    auto* gone = new Logged("G", &log, 0, 0, 100, 100);
    // G is outside the scene and reached only as the input root; deleting it clears it both as
    // hovered object and as root.
    Engine::setInputRoot(gone);
    testsupport::pushMotion(12, 12);
    Engine::runFrame();
    EXPECT_EQ(InputInspector::hovered(), gone);
    delete gone;
    EXPECT_EQ(InputInspector::hovered(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"I in", "I in", "G in"}));
}

namespace {

// A group that destroys what it holds, as the screen classes do.
class Owner : public Group {
public:
    using Group::Group;
    // Destroys its children when it is destroyed, so freeing holder also frees inner and leaf.
    ~Owner() override { removeChildren(true); }
};

// The destroys flag tells whether the removal frees holder; when it does not, the test deletes
// holder itself.
struct RemovalCase {
    const char* name;
    bool destroys;
    std::function<void(Group* scene)> remove;  // takes the group named "holder" out of the scene
};

// Gives gtest the case's name when it prints a parameter.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class InputRemoval : public InputDispatch, public ::testing::WithParamInterface<RemovalCase> {};

}  // namespace

// The hovered object lies two levels below the child taken out, which happens inside a callback.
TEST_P(InputRemoval, ForgetsAHoveredDescendantWithoutOnOut) {
    auto* holder = new Owner("holder");
    auto* inner = new Owner("inner");
    auto* leaf = new Logged("L", &log, 0, 0, 100, 100);
    inner->addChild(leaf);
    holder->addChild(inner);
    scene->addChild(holder);
    auto* trigger = new Logged("T", &log, 900, 600, 10, 10);
    Clickable* hoveredAfterRemoval = leaf;
    // The removal runs inside T's key callback during dispatch, and hovered is read right after
    // it, so the check sees the state in the middle of the frame. T sits under the root and not in
    // the scene, so removeChildren on the scene leaves it alive.
    trigger->setKeyDownFunc([&](const SDL_Scancode&) {
        GetParam().remove(scene);
        hoveredAfterRemoval = InputInspector::hovered();
        return true;
    });
    Engine::addObject(trigger);

    testsupport::pushMotion(10, 10);
    Engine::runFrame();
    ASSERT_EQ(InputInspector::hovered(), leaf);
    testsupport::pushKey(SDL_SCANCODE_X);
    testsupport::pushMotion(905, 605);  // a new hovered object: a remembered one would get onOut now
    Engine::runFrame();
    EXPECT_EQ(hoveredAfterRemoval, nullptr);
    // L never gets an out, even though the next motion moves the hover to T.
    EXPECT_EQ(log, (std::vector<std::string>{"L in", "T in"}));
    // A removal that does not destroy leaves holder owned by nothing; as an Owner, holder frees
    // inner and leaf along with itself.
    if (!GetParam().destroys) {
        delete holder;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InputRemoval,
    ::testing::Values(
        RemovalCase{"RemoveChildByPointer", false, [](Group* s) { s->removeChild(s->getChild("holder")); }},
        RemovalCase{"RemoveChildByName", false, [](Group* s) { s->removeChild("holder", false); }},
        RemovalCase{"RemoveChildByNameDestroying", true, [](Group* s) { s->removeChild("holder", true); }},
        RemovalCase{"RemoveChildren", false, [](Group* s) { s->removeChildren(false); }},
        RemovalCase{"RemoveChildrenDestroying", true, [](Group* s) { s->removeChildren(true); }}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });
