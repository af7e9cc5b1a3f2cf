#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine.h"
#include "group.h"
#include "rectangle.h"
#include "testSupport.h"

namespace {

// Records every pass and position push it receives.
class Probe : public Object {
public:
    Probe(const std::string& name, std::vector<std::string>* log) : Object(name), log(log) {}
    void setParentPosition(const Vec2& pos) override {
        Object::setParentPosition(pos);
        ++pushes;
    }
    bool input(InputVisitor) override {
        log->push_back("input " + name);
        return answer;
    }
    void update() override { log->push_back("update " + name); }
    void render() override { log->push_back("render " + name); }

    std::vector<std::string>* log;
    int pushes = 0;
    bool answer = false;
};

// A clickable that takes every event wherever it is, so passes can be observed.
class Catcher : public Rectangle {
public:
    Catcher() : Rectangle(10, 10, Color(0, 0, 0, 255)) {}
};

bool visitAll(Clickable*) { return false; }

}  // namespace

TEST(Group, AddingTwiceKeepsOneEntryAndPushesOnce) {
    std::vector<std::string> log;
    Group g("g");
    Probe p("p", &log);
    g.addChild(&p);
    g.addChild(&p);
    g.addChild(nullptr);
    g.update();
    EXPECT_EQ(log, std::vector<std::string>{"update p"});
    EXPECT_EQ(p.pushes, 1);
    Probe stranger("s", &log);
    EXPECT_FALSE(g.removeChild(&stranger));
    EXPECT_FALSE(g.removeChild("nobody", false));
    EXPECT_EQ(g.getChild("nobody"), nullptr);
}

TEST(Group, PositionsArePushedDown) {
    Group outer("outer");
    Group inner("inner");
    Rectangle child(1, 1, Color(0, 0, 0, 0));
    outer.setPosition(Vec2(10, 10));
    inner.setPosition(Vec2(100, 50));
    child.setPosition(Vec2(5, 5));
    inner.addChild(&child);
    outer.addChild(&inner);
    EXPECT_DOUBLE_EQ(child.getCombinedPosition().getX(), 115);
    EXPECT_DOUBLE_EQ(child.getCombinedPosition().getY(), 65);
    outer.setPosition(Vec2(20, 10));
    EXPECT_DOUBLE_EQ(child.getCombinedPosition().getX(), 125);
    EXPECT_DOUBLE_EQ(child.getCombinedPosition().getY(), 65);
    EXPECT_DOUBLE_EQ(child.getPosition().getX(), 5);
    // A removed child keeps the last position pushed to it.
    inner.removeChild(&child);
    outer.setPosition(Vec2(0, 0));
    EXPECT_DOUBLE_EQ(child.getCombinedPosition().getX(), 125);
}

TEST(Group, PassOrdersAndEarlyStop) {
    std::vector<std::string> log;
    Group g("g");
    Probe a("a", &log), b("b", &log), c("c", &log);
    g.addChild(&a);
    g.addChild(&b);
    g.addChild(&c);
    b.answer = true;
    EXPECT_TRUE(g.input(visitAll));
    g.update();
    g.render();
    EXPECT_EQ(log, (std::vector<std::string>{"input c", "input b", "update a", "update b", "update c", "render a",
                                             "render b", "render c"}));
}

TEST(Group, VisibilityAndEnabledFlags) {
    std::vector<std::string> log;
    Group outer("outer");
    Group inner("inner");
    Probe p("p", &log);
    inner.addChild(&p);
    outer.addChild(&inner);

    outer.setVisible(false);
    outer.update();
    outer.input(visitAll);
    outer.render();
    EXPECT_EQ(log, (std::vector<std::string>{"update p", "input p"}));

    log.clear();
    outer.setVisible(true);
    outer.setEnabled(false);
    outer.update();
    outer.input(visitAll);
    outer.render();
    EXPECT_EQ(log, (std::vector<std::string>{"render p"}));

    // Showing or enabling a group overwrites what its descendants held on their own.
    p.setVisible(false);
    inner.setEnabled(false);
    outer.setVisible(true);
    outer.setEnabled(true);
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(inner.isEnabled());
    EXPECT_TRUE(p.isEnabled());
}

TEST(Group, ClickableVisitorRespectsEnabledOnly) {
    Catcher c;
    int visits = 0;
    auto count = [&](Clickable*) {
        ++visits;
        return false;
    };
    c.setVisible(false);
    c.input(count);
    EXPECT_EQ(visits, 1);
    c.setEnabled(false);
    c.input(count);
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(c.onClick(0, 0, false));  // no callback: the click travels on
}

TEST(Group, DrawablesHaveTheEmptyName) {
    Group g("g");
    Catcher first, second;
    g.addChild(&first);
    g.addChild(&second);
    EXPECT_EQ(first.getName(), "");
    EXPECT_EQ(g.getChild(""), &first);
}

TEST(Group, ChildrenChangedDuringAPass) {
    std::vector<std::string> log;
    Group g("g");
    Probe late("late", &log);
    Probe victim("victim", &log);
    Catcher killer;
    g.addChild(&victim);
    g.addChild(&killer);
    // Input runs last to first: the killer sees the event before the victim.
    killer.setKeyDownFunc([&](const SDL_Scancode&) {
        g.removeChild(&victim);
        g.addChild(&late);
        return false;
    });
    g.input([](Clickable* c) { return c->onKeyDown(SDL_SCANCODE_A); });
    EXPECT_TRUE(log.empty());
    g.update();
    EXPECT_EQ(log, (std::vector<std::string>{"update late"}));
}

namespace {

// A clickable with a name of its own, so that a walk can be followed.
class Named : public Clickable {
public:
    explicit Named(const std::string& n) { name = n; }
    bool isAt(double, double) override { return true; }
};

// The siblings a, b, c and d, in this order, and the ones added while they are walked.
struct Siblings {
    Group group{"g"};
    std::unique_ptr<Named> a = std::make_unique<Named>("a");
    std::unique_ptr<Named> b = std::make_unique<Named>("b");
    std::unique_ptr<Named> c = std::make_unique<Named>("c");
    std::unique_ptr<Named> d = std::make_unique<Named>("d");
    std::vector<std::unique_ptr<Named>> added;
};

struct WalkCase {
    const char* name;
    std::function<void(Siblings&)> change;  // what c's callback does to the group
    std::vector<std::string> visited;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class GroupInputWalk : public ::testing::TestWithParam<WalkCase> {};

}  // namespace

// The input pass goes from the last child to the first over a snapshot: a sibling that leaves
// before its turn is skipped (also when it is gone altogether), the others are visited once,
// and one added meanwhile waits for the next pass. A sibling is a child or not by what the
// group holds at its turn, however it left or came back.
TEST_P(GroupInputWalk, CallbackThatChangesTheSiblingsLeavesTheWalkWhole) {
    Siblings s;
    for (Named* n : {s.a.get(), s.b.get(), s.c.get(), s.d.get()}) {
        s.group.addChild(n);
    }
    s.c->setKeyDownFunc([&s](const SDL_Scancode&) {
        GetParam().change(s);
        return false;
    });
    std::vector<std::string> visited;
    EXPECT_FALSE(s.group.input([&visited](Clickable* c) {
        visited.push_back(c->getName());
        return c->onKeyDown(SDL_SCANCODE_A);
    }));
    EXPECT_EQ(visited, GetParam().visited);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupInputWalk,
    ::testing::Values(
        WalkCase{"Unchanged", [](Siblings&) {}, {"d", "c", "b", "a"}},
        WalkCase{"RemovesOneNotYetVisited", [](Siblings& s) { s.group.removeChild(s.b.get()); }, {"d", "c", "a"}},
        WalkCase{"DestroysOneNotYetVisited",
                 [](Siblings& s) {
                     s.group.removeChild(s.b.get());
                     s.b.reset();
                 },
                 {"d", "c", "a"}},
        WalkCase{"RemovesOneNotYetVisitedByName", [](Siblings& s) { s.group.removeChild("b", false); },
                 {"d", "c", "a"}},
        // Still a child at its turn, so it is visited where it stood, and only there.
        WalkCase{"RemovesOneNotYetVisitedAndAddsItBack",
                 [](Siblings& s) {
                     s.group.removeChild(s.b.get());
                     s.group.addChild(s.b.get());
                 },
                 {"d", "c", "b", "a"}},
        WalkCase{"RemovesOneAlreadyVisited", [](Siblings& s) { s.group.removeChild(s.d.get()); },
                 {"d", "c", "b", "a"}},
        WalkCase{"RemovesItself", [](Siblings& s) { s.group.removeChild(s.c.get()); }, {"d", "c", "b", "a"}},
        WalkCase{"RemovesEveryChild", [](Siblings& s) { s.group.removeChildren(false); }, {"d", "c"}},
        // Enough of them that the live list has to grow while it is walked.
        WalkCase{"AddsSome",
                 [](Siblings& s) {
                     for (int i = 0; i < 16; ++i) {
                         s.added.push_back(std::make_unique<Named>("new"));
                         s.group.addChild(s.added.back().get());
                     }
                 },
                 {"d", "c", "b", "a"}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

class GroupInFrame : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.opened()); }

    testsupport::HeadlessEngine engine;
};

namespace {
// Counts its own destruction.
class Mortal : public Rectangle {
public:
    explicit Mortal(int* deaths) : Rectangle(50, 50, Color(255, 0, 0, 255)), deaths(deaths) {}
    ~Mortal() override { ++*deaths; }
    int* deaths;
};
}  // namespace

TEST_F(GroupInFrame, RemoveChildrenInOwnCallbackDefersDestruction) {
    int deaths = 0;
    auto* g = new Group("panel");
    auto* button = new Mortal(&deaths);
    auto* other = new Mortal(&deaths);
    g->addChild(other);
    g->addChild(button);
    Engine::addObject(g);
    bool aliveAfterCallback = false;
    button->setOnClickFunc([&](int, int, bool) {
        g->removeChildren(true);
        aliveAfterCallback = deaths == 0;
        return true;
    });
    testsupport::pushClick(10, 10);
    Engine::runFrame();
    EXPECT_TRUE(aliveAfterCallback);
    EXPECT_EQ(deaths, 2);
    Engine::getRoot()->removeChild(g);
    delete g;
}

TEST_F(GroupInFrame, DestroyLaterOutsideAPassIsImmediate) {
    int deaths = 0;
    Engine::destroyLater(new Mortal(&deaths));
    EXPECT_EQ(deaths, 1);
    Engine::destroyLater(nullptr);
}

TEST(Group, IterateChildrenWalksASnapshot) {
    std::vector<std::string> log;
    Group g("g");
    Probe first("first", &log), doomed("doomed", &log), last("last", &log);
    g.addChild(&first);
    g.addChild(&doomed);
    g.addChild(&last);
    // Enough newcomers that the live list has to grow while it is being walked.
    std::vector<std::unique_ptr<Probe>> newcomers;
    std::vector<std::string> visited;
    g.iterateChildren([&](Object* o) {
        visited.push_back(o->getName());
        if (o == &first) {
            g.removeChild(&doomed);
            for (int i = 0; i < 16; ++i) {
                newcomers.push_back(std::make_unique<Probe>("new", &log));
                g.addChild(newcomers.back().get());
            }
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(testsupport::childrenOf(&g).size(), 18u);
}
