/*
 * Tests AntivirusManager under a headless engine. A scan marks infected files at once and shows a
 * waiting window that takes input. After a wait that grows with the number of files, it removes
 * the window and calls the completion callback with the count of infected files. The fixture adds
 * the manager to the engine root, records each report, and steps it by setting the frame delta
 * through EngineInspector. TearDown removes every child of the root. A last test repeats the
 * self-check's use without the fixture's engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "antivirusManager.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "folder.h"
#include "messageWindow.h"
#include "testSupport.h"
#include "text.h"
#include "virus.h"

using testsupport::childrenOf;

namespace {

// A free-standing tree with `count` files, spread over a subfolder.
std::unique_ptr<Folder> treeWithFiles(int count) {
    // Even-numbered files go to the root and odd ones to sub, so both levels hold files and names
    // never clash within a folder.
    auto root = std::make_unique<Folder>("root");
    auto* sub = new Folder("sub");
    root->addFolder(sub);
    for (int i = 0; i < count; ++i) {
        File* f = new File();
        f->setName("f" + std::to_string(i));
        (i % 2 == 0 ? root.get() : sub)->addFile(f);
    }
    return root;
}

class AntivirusManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        manager = new AntivirusManager();
        Engine::addObject(manager);
        manager->setOnScanComplete([this](std::int32_t n) { reports.push_back(n); });
    }
    void TearDown() override { Engine::getRoot()->removeChildren(true); }
    void step(double delta) {
        // Sets the frame delta and calls update directly, without a whole engine frame.
        EngineInspector::setDelta(delta);
        manager->update();
    }
    MessageWindow* waitingWindow() {
        // While a scan runs, the waiting window is the manager's only child; otherwise this gives
        // null.
        auto kids = childrenOf(manager);
        return kids.size() == 1 ? dynamic_cast<MessageWindow*>(kids[0]) : nullptr;
    }

    testsupport::HeadlessEngine engine;
    AntivirusManager* manager = nullptr;
    std::vector<std::int32_t> reports;
};

}  // namespace

TEST_F(AntivirusManagerTest, WaitGrowsWithTheNumberOfFilesScanned) {
    struct Case {
        int files;
        double seconds;
    };
    // Under 10 files the wait is 5 seconds. From 10 files it is 5 plus a tenth of a second per
    // file (55 files: 10.5), and from 100 files it stays at 15.
    const Case cases[] = {{0, 5.0}, {9, 5.0}, {10, 6.0}, {55, 10.5}, {99, 14.9}, {100, 15.0}, {130, 15.0}};
    for (const Case& c : cases) {
        auto tree = treeWithFiles(c.files);
        manager->processFolder(tree.get());
        ASSERT_NE(waitingWindow(), nullptr) << c.files;
        EXPECT_EQ(Engine::getInputRoot(), waitingWindow()) << c.files;
        // A microsecond before the wait ends nothing is reported. Two microseconds later exactly
        // one report has come and the window is gone.
        step(c.seconds - 1e-6);
        EXPECT_TRUE(reports.empty()) << c.files << " files end too early";
        step(2e-6);
        EXPECT_EQ(reports.size(), 1u) << c.files << " files do not end in time";
        EXPECT_EQ(waitingWindow(), nullptr) << c.files;
        reports.clear();
    }
}

TEST_F(AntivirusManagerTest, ScanEndsWhenTheTimeReachesZeroOrBelow) {
    struct Case {
        double delta;
        bool ends;
    };
    // A delta of exactly 5.0 ends the 5-second wait, so the scan ends when the remaining time
    // reaches zero, not only when it goes below.
    const Case cases[] = {{0.0, false}, {4.0, false}, {5.0, true}, {5.5, true}};
    for (const Case& c : cases) {
        auto tree = treeWithFiles(3);  // a 5-second wait
        manager->processFolder(tree.get());
        step(c.delta);
        EXPECT_EQ(!reports.empty(), c.ends) << c.delta;
        EXPECT_EQ(waitingWindow() == nullptr, c.ends) << c.delta;
        if (!c.ends) {
            // A scan still running is finished here so that the next case starts with the manager
            // idle.
            step(5.0);
        }
        reports.clear();
    }
    step(10.0);  // idle: nothing more happens
    EXPECT_TRUE(reports.empty());
}

TEST_F(AntivirusManagerTest, MarksInfectedFilesAtOnceAndReportsTheCountLast) {
    Virus virus;
    auto tree = treeWithFiles(4);
    std::vector<File*> files;
    tree->getAllFilesRecursively(files);
    files[0]->setVirus(&virus);
    files[3]->setVirus(&virus);
    files[3]->getVirusState().discovered = true;  // found before: counted again
    // Read before the scan, to show that the scan leaves a clean file's active flag untouched.
    const bool active1 = files[1]->getVirusState().active;

    manager->setOnScanComplete([&](std::int32_t n) {
        reports.push_back(n);
        // The manager is idle by now: the window has gone and input is free.
        EXPECT_TRUE(childrenOf(manager).empty());
        EXPECT_EQ(Engine::getInputRoot(), nullptr);
    });
    manager->processFolder(tree.get());
    EXPECT_TRUE(files[0]->getVirusState().discovered);
    EXPECT_TRUE(files[3]->getVirusState().discovered);
    EXPECT_FALSE(files[1]->getVirusState().discovered);
    EXPECT_FALSE(files[2]->getVirusState().discovered);
    EXPECT_EQ(files[1]->getVirusState().active, active1);
    EXPECT_TRUE(reports.empty());

    EngineInspector::setDelta(5.0);
    // A whole engine frame also drives the manager, since it was added to the root. The report is
    // 2, counting the file that was already discovered.
    Engine::runFrame();
    EXPECT_EQ(reports, std::vector<std::int32_t>{2});
}

TEST_F(AntivirusManagerTest, WaitingWindowShowsTheMessageWithoutOptions) {
    auto tree = treeWithFiles(1);
    manager->processFolder(tree.get());
    MessageWindow* window = waitingWindow();
    ASSERT_NE(window, nullptr);
    auto content = dynamic_cast<Group*>(childrenOf(window)[0]);
    ASSERT_NE(content, nullptr);
    auto kids = childrenOf(content);
    // The window's content holds only a background and the message, with no option buttons.
    ASSERT_EQ(kids.size(), 2u);  // background and message
    auto* message = dynamic_cast<Text*>(kids[1]);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getText(), "Prosím počkej, než se dokončí skenování...");
}

TEST_F(AntivirusManagerTest, CallbackMayStartTheNextScan) {
    auto tree = treeWithFiles(1);
    manager->setOnScanComplete([&](std::int32_t n) {
        reports.push_back(n);
        if (reports.size() == 1) {
            // The manager is idle when the callback runs, so this second scan opens a new window
            // and takes input. The second report does not restart it.
            manager->processFolder(tree.get());
        }
    });
    manager->processFolder(tree.get());
    EngineInspector::setDelta(5.0);
    Engine::runFrame();
    ASSERT_NE(waitingWindow(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), waitingWindow());
    EngineInspector::setDelta(5.0);
    Engine::runFrame();
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(waitingWindow(), nullptr);
}

TEST_F(AntivirusManagerTest, SecondScanWhileRunningRestartsItInTheSameWindow) {
    Virus virus;
    auto small = treeWithFiles(2);
    auto large = treeWithFiles(30);  // 8 seconds
    std::vector<File*> files;
    large->getAllFilesRecursively(files);
    files[7]->setVirus(&virus);

    manager->processFolder(small.get());
    MessageWindow* first = waitingWindow();
    step(3.0);
    // The second scan keeps the same window and restarts the wait at the large tree's 8 seconds.
    // After 3 seconds of the small scan, 7.9 more do not end it, so no time carries over.
    manager->processFolder(large.get());
    EXPECT_EQ(waitingWindow(), first);
    EXPECT_EQ(childrenOf(manager).size(), 1u);
    EXPECT_EQ(Engine::getInputRoot(), first);
    EXPECT_TRUE(files[7]->getVirusState().discovered);
    step(7.9);
    EXPECT_TRUE(reports.empty());
    step(0.2);
    // The report counts only the large tree's one infected file.
    EXPECT_EQ(reports, std::vector<std::int32_t>{1});
    EXPECT_EQ(waitingWindow(), nullptr);
}

TEST_F(AntivirusManagerTest, DestroyedMidScanDeletesTheWindowAndReportsNothing) {
    auto tree = treeWithFiles(1);
    manager->processFolder(tree.get());
    ASSERT_NE(Engine::getInputRoot(), nullptr);
    Engine::getRoot()->removeChild(manager);
    // The manager is taken off the root before it is deleted, so TearDown's clearing of the root
    // does not reach it again.
    delete manager;
    manager = nullptr;
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EngineInspector::setDelta(20.0);
    Engine::runFrame();
    EXPECT_TRUE(reports.empty());
}

// As the self-check runs it: no engine, no window, no frame.
TEST(AntivirusManagerHeadless, MarksWithoutAWindowAndFreesTheWindowOnDestruction) {
    // Captures what the classes print to stdout, such as the virus's creation line.
    testsupport::CaptureStdout capture;
    // The virus is declared first, so it is destroyed last, after the folder and the files that
    // name it.
    Virus virus;
    auto* folder = new Folder("test");
    File* regular = new File();
    File* infected = new File();
    infected->setVirus(&virus);
    folder->addFile(regular);
    folder->addFile(infected);
    auto* manager = new AntivirusManager();
    manager->processFolder(folder);
    EXPECT_TRUE(infected->getVirusState().discovered);
    EXPECT_FALSE(regular->getVirusState().discovered);
    delete folder;
    delete manager;
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    capture.take();
}
