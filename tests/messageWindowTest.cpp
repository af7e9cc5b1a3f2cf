/*
 * Checks the message window: a 640 by 360 panel at (320, 180) holding a wrapped message and a
 * column of options. It also checks option highlight under the pointer, clicks reported as option
 * codes, and how show, hide and destruction set the engine's input root. show builds one content
 * group as the window's only child, and the tests reach the background, message and options as
 * that group's children in that order. The last test runs without a HeadlessEngine and expects
 * text creation to fail while the layout still places the option.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine.h"
#include "messageWindow.h"
#include "rectangle.h"
#include "testSupport.h"
#include "text.h"

using testsupport::childrenOf;
using testsupport::setInputLine;

namespace {

// The content group of a shown window: its only child.
Group* contentOf(MessageWindow* w) {
    // The result is null unless the window has exactly one child, as it does after show; after
    // hide it has none.
    auto kids = childrenOf(w);
    return kids.size() == 1 ? dynamic_cast<Group*>(kids[0]) : nullptr;
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        window = new MessageWindow();
        Engine::addObject(window);
    }
    void TearDown() override { Engine::getRoot()->removeChildren(true); }

    testsupport::HeadlessEngine engine;
    MessageWindow* window = nullptr;
};

}  // namespace

// The message sits at x 10, and options at x 20. The first option is 15 pixels below the message's
// height, and each further option sits directly below the previous one. show also makes the window
// the input root.
TEST_F(MessageWindowTest, LaysOutMessageAndOptions) {
    window->setMessage("Vítej ve hře.");
    window->addOption("Jasně, jde se na to!", 0);
    window->addOption("Ne", 1);
    window->show();
    Group* content = contentOf(window);
    ASSERT_NE(content, nullptr);
    EXPECT_DOUBLE_EQ(content->getCombinedPosition().getX(), 320);
    EXPECT_DOUBLE_EQ(content->getCombinedPosition().getY(), 180);
    auto kids = childrenOf(content);
    ASSERT_EQ(kids.size(), 4u);
    auto* background = dynamic_cast<Rectangle*>(kids[0]);
    auto* message = dynamic_cast<Text*>(kids[1]);
    auto* first = dynamic_cast<Text*>(kids[2]);
    auto* second = dynamic_cast<Text*>(kids[3]);
    ASSERT_TRUE(background && message && first && second);
    EXPECT_EQ(background->getWidth(), 640);
    EXPECT_EQ(background->getHeight(), 360);
    EXPECT_DOUBLE_EQ(message->getPosition().getX(), 10);
    EXPECT_DOUBLE_EQ(first->getPosition().getX(), 20);
    EXPECT_DOUBLE_EQ(first->getPosition().getY(), message->getHeight() + 15);
    EXPECT_DOUBLE_EQ(second->getPosition().getY(), first->getPosition().getY() + first->getHeight());
    EXPECT_EQ(Engine::getInputRoot(), window);
}

// Four 40-letter words joined by spaces must wrap to at most 620 pixels, the panel's width less 10
// on each side.
TEST_F(MessageWindowTest, LongMessageWrapsInsideThePanel) {
    window->setMessage(std::string(40, 'a') + " " + std::string(40, 'b') + " " + std::string(40, 'c') + " " +
                       std::string(40, 'd'));
    window->show();
    auto* message = dynamic_cast<Text*>(childrenOf(contentOf(window))[1]);
    ASSERT_NE(message, nullptr);
    EXPECT_LE(message->getWidth(), 620);
}

// Hovering an option sets its red channel to 240; moving onto the background at (330, 530) sets it
// back to 200.
TEST_F(MessageWindowTest, OptionsHighlightUnderThePointer) {
    window->setMessage("Zpráva");
    window->addOption("Volba", 0);
    window->show();
    auto* option = dynamic_cast<Text*>(childrenOf(contentOf(window))[2]);
    ASSERT_NE(option, nullptr);
    Vec2 at = option->getCombinedPosition();
    testsupport::pushMotion(static_cast<int>(at.getX()) + 2, static_cast<int>(at.getY()) + 2);
    Engine::runFrame();
    EXPECT_EQ(option->getColor().getR(), 240);
    testsupport::pushMotion(330, 530);  // the background takes the pointer
    Engine::runFrame();
    EXPECT_EQ(option->getColor().getR(), 200);
}

// A right-click on an option passes the option's code to the callback, which may hide the window,
// detach it and schedule its destruction during dispatch. After hide, the input root is null.
TEST_F(MessageWindowTest, OptionMayDestroyItsOwnWindow) {
    window->setMessage("Konec?");
    window->addOption("Ano", 7);
    std::vector<int> codes;
    window->setOnClickFunc([&](int code) {
        codes.push_back(code);
        window->hide();
        Engine::getRoot()->removeChild(window);
        Engine::destroyLater(window);
    });
    window->show();
    auto* option = dynamic_cast<Text*>(childrenOf(contentOf(window))[2]);
    Vec2 at = option->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(at.getX()) + 2, static_cast<int>(at.getY()) + 2, true);
    Engine::runFrame();
    EXPECT_EQ(codes, std::vector<int>{7});
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_FALSE(Engine::getRoot()->hasChild(window));
}

// An option click is consumed even with no callback set, so the full-screen rectangle beneath
// never sees it.
TEST_F(MessageWindowTest, ClickWithoutCallbackIsConsumed) {
    int below = 0;
    auto* under = new Rectangle(1280, 720, Color(0, 0, 0, 255));
    under->setOnClickFunc([&](int, int, bool) { return ++below > 0; });
    Engine::getRoot()->removeChild(window);
    Engine::addObject(under);
    Engine::addObject(window);
    window->setMessage("Zpráva");
    window->addOption("Volba", 0);
    window->show();
    Engine::setInputRoot(nullptr);  // let the click travel through the whole scene
    auto* option = dynamic_cast<Text*>(childrenOf(contentOf(window))[2]);
    Vec2 at = option->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(at.getX()) + 1, static_cast<int>(at.getY()) + 1);
    Engine::runFrame();
    EXPECT_EQ(below, 0);
}

// Each show prints that it makes its window the input root, and a second show still leaves only
// one content group. hide then sets the root to null even though other had taken it.
TEST_F(MessageWindowTest, ShowTwiceAndHideResetTheInputRoot) {
    testsupport::CaptureStdout capture;
    window->show();
    window->show();
    EXPECT_EQ(childrenOf(window).size(), 1u);
    MessageWindow other;
    other.show();
    window->hide();  // whatever was the input root, the whole scene takes input again
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_TRUE(childrenOf(window).empty());
    EXPECT_EQ(capture.take(), setInputLine(window) + setInputLine(window) + setInputLine(&other) + setInputLine(nullptr));
}

// setMessage drops the options added before it, leaving only the background and the message.
TEST_F(MessageWindowTest, SetMessageDropsEarlierOptions) {
    window->setMessage("První");
    window->addOption("A", 0);
    window->addOption("B", 1);
    window->setMessage("Druhá");
    window->show();
    EXPECT_EQ(childrenOf(contentOf(window)).size(), 2u);
}

// Without an open engine, creating the message text and the option text each prints an error, yet
// the option still lands at y 15, as it would after a message of height zero. Stdout ends with a
// single input-root line for w.
TEST(MessageWindowHeadless, BuildsWithoutAWindow) {
    testsupport::CaptureStdout capture;
    auto* w = new MessageWindow();
    const std::string line = setInputLine(w);
    w->setMessage("Prosím počkej");
    w->addOption("OK", 0);
    w->show();
    auto kids = childrenOf(contentOf(w));
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_DOUBLE_EQ(kids[2]->getPosition().getY(), 15);
    delete w;
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(capture.take(), "Error while creating text.\nError while creating text.\n" + line);
}
