/*
 * Checks the text-entry dialog as a headless scene object: its layout, the limit on typed text,
 * Backspace, what Return hands to the done callback, and how the dialog takes and releases the
 * engine's input root. SetUp adds a fresh dialog to the scene root, and TearDown destroys every
 * child of the root. A test that frees the box itself therefore first takes it out of the root so
 * it is not freed twice. Events are only queued by the test-support helpers, and they take effect
 * when Engine::runFrame processes them in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "inputDialog.h"
#include "rectangle.h"
#include "testSupport.h"
#include "text.h"

using testsupport::childrenOf;
using testsupport::setInputLine;

namespace {

// Concatenates n copies of s, giving an empty string for n of zero or less; repeat("ž", 2) is two
// letters but four bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

class InputDialogTest : public ::testing::Test {
protected:
    // The engine must be open before the dialog is built, and the tests expect a new dialog to
    // make itself the input root.
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        box = new InputDialog();
        Engine::addObject(box);
    }
    void TearDown() override { Engine::getRoot()->removeChildren(true); }

    // The editable line is the third child, after the background rectangle and the prompt; the
    // result is null if that child is not a Text.
    Text* line() { return dynamic_cast<Text*>(childrenOf(box)[2]); }
    // Each chunk becomes its own text event, and all of them are handled in order within the
    // single frame that follows.
    void type(const std::vector<std::string>& chunks) {
        for (const std::string& c : chunks) {
            testsupport::pushText(c);
        }
        Engine::runFrame();
    }

    testsupport::HeadlessEngine engine;
    InputDialog* box = nullptr;
};

}  // namespace

TEST_F(InputDialogTest, LiesInTheTopLeftQuarterAndTakesInput) {
    EXPECT_EQ(Engine::getInputRoot(), box);
    EXPECT_DOUBLE_EQ(box->getPosition().getX(), 170);
    EXPECT_DOUBLE_EQ(box->getPosition().getY(), 130);
    auto kids = childrenOf(box);
    ASSERT_EQ(kids.size(), 3u);
    auto* background = dynamic_cast<Rectangle*>(kids[0]);
    auto* prompt = dynamic_cast<Text*>(kids[1]);
    ASSERT_TRUE(background && prompt && line());
    EXPECT_EQ(background->getWidth(), 300);
    EXPECT_EQ(background->getHeight(), 100);
    EXPECT_EQ(background->getColor().getR(), 50);
    EXPECT_EQ(prompt->getText(), "Zadej název složky a stiskni Enter.");
    EXPECT_DOUBLE_EQ(prompt->getPosition().getX(), 10);
    EXPECT_DOUBLE_EQ(prompt->getPosition().getY(), 10);
    EXPECT_DOUBLE_EQ(line()->getPosition().getX(), 10);
    EXPECT_DOUBLE_EQ(line()->getPosition().getY(), 40);
    EXPECT_EQ(line()->getText(), "");
}

// A chunk goes in whole when the line holds fewer than 15 letters before it, counting UTF-8
// letters and not bytes, so only the last accepted chunk can push the line past 15. For example,
// 14 "b" plus "xyz" gives 17 letters, and "c" is then refused; "Dokumenty a obrázky" enters an
// empty line whole, and "!" is refused.
TEST_F(InputDialogTest, LimitIsTestedOnTheLineBeforeEachChunk) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::string expected;
    };
    const Case cases[] = {
        {"one letter per event", std::vector<std::string>(20, "a"), repeat("a", 15)},
        {"two-byte letters count once", std::vector<std::string>(20, "ž"), repeat("ž", 15)},
        {"a chunk at 14 goes in whole",
         [] {
             std::vector<std::string> v(14, "b");
             v.push_back("xyz");
             v.push_back("c");
             return v;
         }(),
         repeat("b", 14) + "xyz"},
        {"a long chunk into an empty line", {"Dokumenty a obrázky", "!"}, "Dokumenty a obrázky"},
    };
    for (const Case& c : cases) {
        // Taking the box out of the root before deleting it keeps the root from holding a freed
        // child.
        Engine::getRoot()->removeChild(box);  // a fresh box per case
        delete box;
        box = new InputDialog();
        Engine::addObject(box);
        type(c.chunks);
        EXPECT_EQ(line()->getText(), c.expected) << c.what;
    }
}

// Backspace removes one whole letter, so "až" becomes "a", and Backspace on an empty line leaves
// it empty. After 14 "ř" plus "abc" (17 letters), three Backspaces bring the count back to 14, so
// "e" goes in and makes 15, and "f" is refused.
TEST_F(InputDialogTest, BackspaceRemovesWholeLettersAndReopensTheLimit) {
    type({"až"});
    testsupport::pushKey(SDL_SCANCODE_BACKSPACE);
    Engine::runFrame();
    EXPECT_EQ(line()->getText(), "a");
    testsupport::pushKey(SDL_SCANCODE_BACKSPACE);
    testsupport::pushKey(SDL_SCANCODE_BACKSPACE);
    Engine::runFrame();
    EXPECT_EQ(line()->getText(), "");

    std::vector<std::string> chunks(14, "ř");
    chunks.push_back("abc");
    chunks.push_back("d");
    type(chunks);
    ASSERT_EQ(line()->getText(), repeat("ř", 14) + "abc");
    for (int i = 0; i < 3; ++i) {
        testsupport::pushKey(SDL_SCANCODE_BACKSPACE);
    }
    testsupport::pushText("e");
    testsupport::pushText("f");
    Engine::runFrame();
    EXPECT_EQ(line()->getText(), repeat("ř", 14) + "e");
}

// Return with no callback, or on an empty line, calls nothing; with text, the callback gets the
// line while the dialog keeps its text and stays the input root.
TEST_F(InputDialogTest, ReturnHandsOverACopyOfANonEmptyLine) {
    std::vector<std::string> done;
    testsupport::pushKey(SDL_SCANCODE_RETURN);  // no callback yet
    Engine::runFrame();
    box->setDoneFunc([&](const std::string& name) { done.push_back(name); });
    testsupport::pushKey(SDL_SCANCODE_RETURN);  // empty line
    Engine::runFrame();
    EXPECT_TRUE(done.empty());

    type({"Fotky"});
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    Engine::runFrame();
    EXPECT_EQ(done, std::vector<std::string>{"Fotky"});
    EXPECT_EQ(line()->getText(), "Fotky");
    EXPECT_EQ(Engine::getInputRoot(), box);
}

// Both Returns are handled in one frame, so the second still reaches the callback after the first
// has detached the box and scheduled its destruction. The callback drops its selection on the
// first call, so only one action is recorded. Stdout then holds only the change of input root to
// null.
TEST_F(InputDialogTest, SecondReturnInTheFrameReachesTheCallbackOfABoxAlreadyHandedOver) {
    // As an owner does it: the first call acts on the selection and drops it.
    const char* selection = "Dokumenty";
    std::vector<std::string> acted;
    int calls = 0;
    box->setDoneFunc([&](const std::string& name) {
        ++calls;
        if (selection != nullptr) {
            acted.push_back(std::string(selection) + "/" + name);
        }
        selection = nullptr;
        Engine::getRoot()->removeChild(box);
        Engine::destroyLater(box);
    });
    type({"Nová"});
    testsupport::CaptureStdout capture;
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    testsupport::pushText("X");
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    Engine::runFrame();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(acted, std::vector<std::string>{"Dokumenty/Nová"});
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(capture.take(), setInputLine(nullptr));
    box = nullptr;
}

// With no input root, key events travel the whole scene, and the dialog, added after the
// rectangle, takes each one before the rectangle's key callback can run. With the dialog as root,
// no motion, click or wheel event reaches the full-screen rectangle beneath it.
TEST_F(InputDialogTest, TakesEveryKeyAndNoPointerEventReachesTheScene) {
    int clicks = 0;
    int wheels = 0;
    int keys = 0;
    auto* under = new Rectangle(1280, 720, Color(0, 0, 0, 255));
    under->setOnClickFunc([&](int, int, bool) { return ++clicks > 0; });
    under->setOnScrollFunc([&](int) { return ++wheels > 0; });
    under->setKeyDownFunc([&](const SDL_Scancode&) { return ++keys > 0; });
    Engine::getRoot()->removeChild(box);
    Engine::addObject(under);
    Engine::addObject(box);
    Engine::setInputRoot(nullptr);  // let events travel the whole scene: the box must still take keys
    testsupport::pushKey(SDL_SCANCODE_A);
    testsupport::pushKey(SDL_SCANCODE_ESCAPE);
    Engine::runFrame();
    EXPECT_EQ(keys, 0);

    Engine::setInputRoot(box);
    testsupport::pushMotion(5, 5);
    testsupport::pushClick(5, 5);
    testsupport::pushClick(200, 150, true);
    testsupport::pushWheel(1);
    Engine::runFrame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(wheels, 0);
}

// Deleting the dialog while it is the input root resets the root to null and prints that change.
// Deleting one while another object is the root leaves both the root and stdout untouched.
TEST_F(InputDialogTest, DestructionReleasesInputOnlyWhileStillTheRoot) {
    Engine::getRoot()->removeChild(box);
    {
        testsupport::CaptureStdout capture;
        delete box;
        EXPECT_EQ(Engine::getInputRoot(), nullptr);
        EXPECT_EQ(capture.take(), setInputLine(nullptr));
    }
    auto* second = new InputDialog();
    Rectangle other(1, 1, Color(0, 0, 0, 255));
    Engine::setInputRoot(&other);
    testsupport::CaptureStdout capture;
    delete second;
    EXPECT_EQ(Engine::getInputRoot(), &other);
    EXPECT_EQ(capture.take(), "");
    // The root points at a stack object, so it is cleared before that object goes out of scope.
    Engine::setInputRoot(nullptr);
    box = nullptr;
}
