/*
 * Tests the folder panel end to end in a headless engine. Each test builds a folder tree on a
 * disk, displays it, queues mouse, wheel, text and key events, runs a frame, and then reads the
 * panel back from its scene children. The helpers expect child 0 to be the background rectangle,
 * child 1 the group of rows and arrows, and child 2 the usage line; any further child is a context
 * menu group or a name input dialog. Selections are observed through the click callback, which
 * records into clicked, and disk reports through the disk's change callback, which records into
 * changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "engine.h"
#include "folder.h"
#include "folderManager.h"
#include "folderManagerInspector.h"
#include "image.h"
#include "inputDialog.h"
#include "rectangle.h"
#include "testSupport.h"
#include "text.h"
#include "utils.h"

using fixtures::describe;

using testsupport::childrenOf;

namespace {

// A decimal terabyte of 10^12 bytes. Shown in binary units that is 10^12 / 2^30 ≈ 931.32 GiB,
// which is the figure the usage test expects.
constexpr std::int64_t TERABYTE = 1000000000000LL;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. The folder name is streamed into the failure so a failed addition can be told apart from
// the others.
Folder* addFolder(Folder* parent, const std::string& name) {
    auto* f = new Folder(name);
    EXPECT_TRUE(parent->addFolder(f)) << name;
    return f;
}

// One listed folder as drawn: its folder icon, a zip overlay image that exists only on compressed
// rows, and its name text.
struct Row {
    Image* icon = nullptr;
    Image* zip = nullptr;
    Text* name = nullptr;
};

// The rows and arrow marks of a panel, read back from its scene objects.
struct Listing {
    // Rows in screen order, top to bottom.
    std::vector<Row> rows;
    // The scroll arrows; each is null while the panel does not draw it.
    Image* up = nullptr;
    Image* down = nullptr;

    // Returns the name texts of the rows in screen order, which lets a test compare the whole
    // visible listing in one expectation.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Row& r : rows) {
            out.push_back(r.name->getText());
        }
        return out;
    }
    // The row of that name; all empty when there is none.
    Row find(const std::string& name) const {
        // Returns the first match; rows with the same name cannot be told apart by this lookup.
        for (const Row& r : rows) {
            if (r.name->getText() == name) {
                return r;
            }
        }
        return Row{};
    }
};

// Aims two pixels right and down of the object's absolute corner, so the click lands inside the
// object rather than on its edge. It works wherever the panel has been moved. With right set, the
// click uses the right button.
void pushClickOn(Object* o, bool right = false) {
    const Vec2 at = o->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(at.getX()) + 2, static_cast<int>(at.getY()) + 2, right);
}

class FolderManagerTest : public ::testing::Test {
protected:
    // SetUp stops the test if the headless engine failed to open, because no frame could run
    // without it.
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        panel = new FolderManager(640, 620);
        // The panel is put into the scene so that Engine::runFrame delivers input to it and builds
        // its rows.
        Engine::addObject(panel);
        panel->setOnClickFunc([this](Folder* f) { clicked.push_back(f); });
        // Every disk report is recorded as text, but only removals are passed on to the panel.
        // This is how the panel learns that a shown or selected folder is gone.
        user.setOnChange([this](DiskChange c) {
            changes.push_back(describe(c));
            // What the game's handler does for the disk on screen.
            if (c.type == DiskChange::FOLDER_REMOVED) {
                panel->diskChanged(c);
            }
        });
    }
    // Clears the scene root so the next test starts with no panel, menu or dialog left over.
    void TearDown() override { Engine::getRoot()->removeChildren(true); }

    // Both steps are needed: display only records the folder, and the rows appear on the next
    // frame (the first test checks this).
    void show(Folder* f) {
        panel->display(f);
        Engine::runFrame();
    }
    Listing listing() { return listingOf(panel); }
    // Static so it can also read a panel that is not in the scene, such as the exact-height panel.
    // Images are classified by file name. A zip image and a name text attach to the last row
    // started, so this relies on each row's icon coming before its zip and its name. Any other
    // image starts a new row.
    static Listing listingOf(FolderManager* tree) {
        Listing out;
        auto* rows = dynamic_cast<Group*>(childrenOf(tree)[1]);
        for (Object* o : childrenOf(rows)) {
            if (auto* img = dynamic_cast<Image*>(o)) {
                const std::string file = img->getFilename();
                if (file == "res/arrowUp.png") {
                    out.up = img;
                } else if (file == "res/arrowDown.png") {
                    out.down = img;
                } else if (file == "res/zip.png") {
                    out.rows.back().zip = img;
                } else {
                    out.rows.push_back(Row{img, nullptr, nullptr});
                }
            } else if (auto* text = dynamic_cast<Text*>(o)) {
                out.rows.back().name = text;
            }
        }
        return out;
    }
    // Child 0 of the panel is taken as the background rectangle.
    Rectangle* background() { return dynamic_cast<Rectangle*>(childrenOf(panel)[0]); }
    // Child 2 of the panel is taken as the usage line text.
    Text* usageLine() { return dynamic_cast<Text*>(childrenOf(panel)[2]); }
    // The open context menu, or null.
    Group* menu() {
        for (Object* o : childrenOf(panel)) {
            // Skips the rows group at index 1 and any input dialog, so only a context menu group
            // can match.
            if (auto* g = dynamic_cast<Group*>(o); g && o != childrenOf(panel)[1] && !dynamic_cast<InputDialog*>(o)) {
                return g;
            }
        }
        return nullptr;
    }
    // Returns the first input dialog among the panel's children, or null while no name box is
    // open.
    InputDialog* nameBox() {
        for (Object* o : childrenOf(panel)) {
            if (auto* box = dynamic_cast<InputDialog*>(o)) {
                return box;
            }
        }
        return nullptr;
    }
    // Collects only the Text children, so the menu's background rectangle is left out; the result
    // is empty while no menu is open.
    std::vector<Text*> menuItems() {
        std::vector<Text*> out;
        if (Group* m = menu()) {
            for (Object* o : childrenOf(m)) {
                if (auto* t = dynamic_cast<Text*>(o)) {
                    out.push_back(t);
                }
            }
        }
        return out;
    }
    std::vector<std::string> menuLabels() {
        std::vector<std::string> out;
        for (Text* t : menuItems()) {
            out.push_back(t->getText());
        }
        return out;
    }
    // The ASSERT only leaves this helper, so a test that keeps going after a missing row still
    // records the failure.
    void rightClickName(const std::string& name) {
        const Row row = listing().find(name);
        ASSERT_NE(row.name, nullptr) << name;
        pushClickOn(row.name, true);
        Engine::runFrame();
    }
    // Clicks the first item carrying the label and runs the frame that acts on it. A missing label
    // is recorded as a failure without stopping the test, and then no frame runs.
    void chooseItem(const std::string& label) {
        for (Text* t : menuItems()) {
            if (t->getText() == label) {
                pushClickOn(t);
                Engine::runFrame();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << label;
    }
    // Types the whole text and presses Return, with both events handled in one frame.
    void typeAndConfirm(const std::string& name) {
        testsupport::pushText(name);
        testsupport::pushKey(SDL_SCANCODE_RETURN);
        Engine::runFrame();
    }

    // Declared first, so the engine is built before the disk and panel pointer and destroyed after
    // them.
    testsupport::HeadlessEngine engine;
    // A writable disk of one decimal terabyte; the last argument is the read-only switch, which
    // the backup disks set to true.
    Disk user{TERABYTE, "Uživatel", false};
    FolderManager* panel = nullptr;
    std::vector<Folder*> clicked;
    std::vector<std::string> changes;
};

}  // namespace

// Checks pre-order listing, indentation and icons. The root row sits at depth 0, each level is
// indented by one icon width, and the name sits one icon width further right than its icon. Rows
// stack by icon height. Beta is collapsed, so "hidden" is not listed.
TEST_F(FolderManagerTest, RowsFollowThePreOrderAndSkipCollapsedSubtrees) {
    Folder* root = user.getRootFolder();
    Folder* alpha = addFolder(root, "alpha");
    addFolder(alpha, "one");
    Folder* two = addFolder(alpha, "Two");
    addFolder(two, "deep");
    Folder* beta = addFolder(root, "Beta");
    addFolder(beta, "hidden");
    beta->setCollapsed(true);
    addFolder(root, "gamma");
    // Compressing after "deep" was added makes both Two and deep carry the zip overlay (rows 3 and
    // 4).
    two->setCompressed(true);

    panel->display(root);
    EXPECT_TRUE(listing().rows.empty());  // display alone builds nothing
    Engine::runFrame();

    Listing l = listing();
    EXPECT_EQ(l.names(), (std::vector<std::string>{"Uživatel", "alpha", "one", "Two", "deep", "Beta", "gamma"}));
    // Worked case: "deep" has depth 3, so with icon width w its icon sits at x = 3w and its name
    // at x = 4w.
    const int depths[] = {0, 1, 2, 2, 3, 1, 1};
    double y = 0;
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const Row& r = l.rows[i];
        const int w = r.icon->getWidth();
        ASSERT_GT(w, 0);
        EXPECT_DOUBLE_EQ(r.icon->getPosition().getX(), w * depths[i]) << i;
        EXPECT_DOUBLE_EQ(r.icon->getPosition().getY(), y) << i;
        EXPECT_DOUBLE_EQ(r.name->getPosition().getX(), w * (depths[i] + 1)) << i;
        EXPECT_DOUBLE_EQ(r.name->getPosition().getY(), y) << i;
        // Row 5 is Beta, the only collapsed folder, so it alone uses the closed folder icon.
        EXPECT_EQ(r.icon->getFilename(), i == 5 ? "res/folder.png" : "res/folderOpen.png") << i;
        // "Two" and the folder inside it were compressed together.
        EXPECT_EQ(r.zip != nullptr, i == 3 || i == 4) << i;
        if (r.zip != nullptr) {
            EXPECT_DOUBLE_EQ(r.zip->getPosition().getX(), r.icon->getPosition().getX());
            EXPECT_DOUBLE_EQ(r.zip->getPosition().getY(), y);
        }
        y += r.icon->getHeight();
    }
    // Seven rows fit in the 620-pixel panel, so neither scroll arrow is drawn.
    EXPECT_EQ(l.up, nullptr);
    EXPECT_EQ(l.down, nullptr);

    // A collapsed root hides its whole subtree, leaving one row with the closed icon.
    root->setCollapsed(true);
    show(root);
    EXPECT_EQ(listing().names(), std::vector<std::string>{"Uživatel"});
    EXPECT_EQ(listing().rows[0].icon->getFilename(), "res/folder.png");
}

TEST_F(FolderManagerTest, UsageLineShowsTheShareOfTheDiskAndTurnsRedAbove90) {
    // Before anything is displayed, the usage line reads 0%. It sits 10 pixels from the left, with
    // its bottom on the panel's bottom edge.
    EXPECT_EQ(usageLine()->getText(), "Zaplnění disku: 0%");
    EXPECT_DOUBLE_EQ(usageLine()->getPosition().getX(), 10);
    EXPECT_DOUBLE_EQ(usageLine()->getPosition().getY(), 620 - usageLine()->getHeight());

    struct Case {
        const char* what;
        std::int64_t (*capacity)(std::int64_t used);
        int percent;
        bool red;
    };
    // Each capacity is derived from the used size u so that used * 100 / capacity gives the wanted
    // percent. For example, with u = 900 the 90 % case gives capacity 1000, and 90000 / 1000 = 90.
    // The last case rounds u * 1000 / 999 up; with u = 999 that is capacity 1000 and 99.9 %, which
    // the line shows as 99 because the percentage is truncated. Only values above 90 turn red.
    const Case cases[] = {
        {"4 %", [](std::int64_t u) { return u * 100 / 4; }, 4, false},
        {"90 %", [](std::int64_t u) { return u * 100 / 90; }, 90, false},
        {"91 %", [](std::int64_t u) { return u * 100 / 91; }, 91, true},
        {"99.9 % truncates", [](std::int64_t u) { return (u * 1000 + 998) / 999; }, 99, true},
    };
    for (const Case& c : cases) {
        File* file = new File();
        const std::int64_t used = file->getSize();
        Disk disk(c.capacity(used), "Uživatel", false);
        ASSERT_TRUE(disk.getRootFolder()->addFile(file));
        show(disk.getRootFolder());
        EXPECT_EQ(usageLine()->getText(), "Zaplnění disku: " + fileSizeToStr(used) + " z " +
                                              fileSizeToStr(disk.getCapacity()) + " (" +
                                              std::to_string(c.percent) + "%)")
            << c.what;
        // Red shows as the green channel falling from 255 to 0 while the red channel stays at 255.
        EXPECT_EQ(usageLine()->getColor().getG(), c.red ? 0 : 255) << c.what;
        EXPECT_EQ(usageLine()->getColor().getR(), 255) << c.what;
        // The local disk is destroyed at the end of each loop pass, so the panel must be pointed
        // back at the fixture disk first.
        show(user.getRootFolder());  // before the disk goes
    }

    File* file = new File();
    const std::int64_t used = file->getSize();
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    ASSERT_TRUE(docs->addFile(file));
    show(user.getRootFolder());
    // The file lies in a subfolder and still counts toward the usage. A single file against 10^12
    // bytes truncates to 0%.
    EXPECT_EQ(usageLine()->getText(), "Zaplnění disku: " + fileSizeToStr(used) + " z 931.32 GiB (0%)");
}

TEST_F(FolderManagerTest, WheelScrollsOneRowPerTurnAndMayPassTheEnd) {
    Folder* root = user.getRootFolder();
    addFolder(root, "a");
    addFolder(root, "b");
    show(root);
    // The pointer is moved onto the panel before the wheel events are queued.
    testsupport::pushMotion(300, 300);
    // A wheel turn of -1 scrolls down one row. The root row leaves the view, "a" moves to y 0, and
    // the up arrow appears at the panel's top-right corner.
    testsupport::pushWheel(-1);
    Engine::runFrame();
    Listing l = listing();
    EXPECT_EQ(l.names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_NE(l.up, nullptr);
    EXPECT_DOUBLE_EQ(l.up->getPosition().getX(), 640 - l.up->getWidth());
    EXPECT_DOUBLE_EQ(l.up->getPosition().getY(), 0);
    EXPECT_DOUBLE_EQ(l.rows[0].icon->getPosition().getY(), 0);

    // Four more turns make the scroll position 5, past the three rows. Nothing is listed, but the
    // up arrow stays, so the list can be scrolled back.
    for (int i = 0; i < 4; ++i) {
        testsupport::pushWheel(-1);
    }
    Engine::runFrame();
    l = listing();
    EXPECT_TRUE(l.rows.empty());
    EXPECT_NE(l.up, nullptr);
    EXPECT_EQ(l.down, nullptr);

    // Four turns back return to position 1, the same view as after the first turn.
    for (int i = 0; i < 4; ++i) {
        testsupport::pushWheel(1);
    }
    Engine::runFrame();
    EXPECT_EQ(listing().names(), (std::vector<std::string>{"a", "b"}));

    // From position 1, three upward turns stop at 0 instead of going negative, and the up arrow
    // disappears with the root row back on top.
    testsupport::pushWheel(1);
    testsupport::pushWheel(1);
    testsupport::pushWheel(1);
    Engine::runFrame();
    Text* before = listing().rows[0].name;
    EXPECT_EQ(listing().names(), (std::vector<std::string>{"Uživatel", "a", "b"}));
    EXPECT_EQ(listing().up, nullptr);
    testsupport::pushWheel(1);  // at the top: no step, but a rebuild all the same
    Engine::runFrame();
    // New Text objects show that the rows were built again even though the position did not
    // change.
    EXPECT_NE(listing().rows[0].name, before);
    EXPECT_EQ(listing().names(), (std::vector<std::string>{"Uživatel", "a", "b"}));
}

TEST_F(FolderManagerTest, WheelStopsAtTheLargestScrollPosition) {
    Folder* root = user.getRootFolder();
    addFolder(root, "a");
    show(root);
    // The inspector gives direct access to the panel's scroll position, so the test can place it
    // at the edge of the int32 range.
    std::int32_t& position = FolderManagerInspector(panel).scrollPosition();
    position = INT32_MAX - 1;
    testsupport::pushMotion(300, 300);
    // From INT32_MAX - 1, one downward turn reaches INT32_MAX. With the zero turn queued after it,
    // the position must still end at INT32_MAX and not wrap around.
    testsupport::pushWheel(-1);
    testsupport::pushWheel(0);
    Engine::runFrame();
    EXPECT_EQ(position, INT32_MAX);
    EXPECT_TRUE(listing().rows.empty()) << "the position ran over into the negative";
    EXPECT_NE(listing().up, nullptr);
    // An upward turn from the maximum steps back by exactly one.
    testsupport::pushWheel(1);
    Engine::runFrame();
    EXPECT_EQ(position, INT32_MAX - 1);
}

TEST_F(FolderManagerTest, DownArrowOnceARowReachesTheUsageLine) {
    Folder* root = user.getRootFolder();
    // Forty subfolders plus the root make 41 rows, more than the 620-pixel panel can show.
    for (int i = 0; i < 40; ++i) {
        addFolder(root, "f" + std::to_string(100 + i));
    }
    show(root);
    Listing l = listing();
    ASSERT_NE(l.down, nullptr);
    EXPECT_DOUBLE_EQ(l.down->getPosition().getX(), 640 - l.down->getWidth());
    EXPECT_DOUBLE_EQ(l.down->getPosition().getY(), 620 - l.down->getHeight());
    // Only rows that fit are built. The last row ends at or above the top of the usage line, and
    // one more row would overlap it.
    ASSERT_LT(l.rows.size(), 41u);
    const Row& last = l.rows.back();
    const double bottom = last.icon->getPosition().getY() + last.icon->getHeight();
    const double usageTop = 620 - usageLine()->getHeight();
    EXPECT_LE(bottom, usageTop);
    EXPECT_GT(bottom + last.icon->getHeight(), usageTop);  // one more would reach into it

    // Removes the last folders in the panel's sort order until the root and its folders need at
    // most rows.size() - 2 rows. That leaves two rows of room, so no down arrow should be drawn.
    // Each removal detaches the folder, so the test deletes it.
    while (root->getFolders().size() > l.rows.size() - 3) {
        Folder* f = *root->getFolders().rbegin();
        root->removeFolder(f->getName());
        delete f;
    }
    show(root);
    EXPECT_EQ(listing().down, nullptr);
}

TEST_F(FolderManagerTest, DownArrowAtAnExactFitAboveTheUsageLine) {
    // The folder icon's height is measured from a free-standing image so the exact-fit height can
    // be derived.
    const int icon = Image("res/folderOpen.png", 0, 0).getHeight();
    ASSERT_GT(icon, 0);
    // A panel exactly as high as five rows and the usage line.
    const int height = 5 * icon + usageLine()->getHeight();
    // This panel is never added to the scene, so its rows are built with doDisplay instead of a
    // frame and read back with listingOf.
    FolderManager exact(640, height);
    Folder* root = user.getRootFolder();
    struct Case {
        int subfolders;  // listed below the root
        std::size_t rows;
        bool arrow;
    };
    const Case cases[] = {
        {3, 4, false},
        // The fifth row reaches the usage line: the arrow comes although no folder follows.
        {4, 5, true},
        {5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subfolders) + " subfolders");
        // Folders accumulate across the cases, so each case only adds up to its own count.
        while (static_cast<int>(root->getFolders().size()) < c.subfolders) {
            addFolder(root, "f" + std::to_string(root->getFolders().size()));
        }
        exact.display(root);
        exact.doDisplay();
        const Listing l = listingOf(&exact);
        EXPECT_EQ(l.rows.size(), c.rows);
        ASSERT_EQ(l.down != nullptr, c.arrow);
        if (l.down != nullptr) {
            // The down arrow keeps to the bottom-right corner of the smaller panel.
            EXPECT_DOUBLE_EQ(l.down->getPosition().getY(), height - l.down->getHeight());
        }
    }
}

TEST_F(FolderManagerTest, ReadOnlyDiskIsShownInReddishGreyAndOffersNoMenu) {
    // The background fills the panel's full 640 × 620.
    EXPECT_EQ(background()->getWidth(), 640);
    EXPECT_EQ(background()->getHeight(), 620);
    addFolder(user.getRootFolder(), "Dokumenty");
    // A read-only disk gets its contents here only through a backup of the user disk; the shown
    // backup root lists two rows.
    Disk backups(TERABYTE, "Zálohy", true);
    ASSERT_TRUE(user.backup(&backups));
    show(backups.getRootFolder());
    // On the read-only disk the background's red channel rises to 150, against 100 for a writable
    // disk.
    EXPECT_EQ(background()->getColor().getR(), 150);
    EXPECT_EQ(background()->getColor().getG(), 100);
    ASSERT_EQ(listing().rows.size(), 2u);

    // A right click on a row and another right click elsewhere, both in one frame, open no menu on
    // a read-only disk and leave no input root.
    pushClickOn(listing().rows[1].name, true);
    testsupport::pushClick(300, 500, true);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);

    show(user.getRootFolder());
    EXPECT_EQ(background()->getColor().getR(), 100);
    EXPECT_EQ(background()->getColor().getG(), 100);
}

// A background that cannot be built reports every attempt, so each rebuild of it shows.
TEST_F(FolderManagerTest, BackgroundIsMadeAnewOnlyWhenItsColourChanges) {
    // A width of -1 makes each attempt to build the background rectangle print the error line.
    // Counting those lines shows how many times it was rebuilt.
    addFolder(user.getRootFolder(), "Dokumenty");
    Disk backups(TERABYTE, "Zálohy", true);
    ASSERT_TRUE(user.backup(&backups));
    testsupport::CaptureStdout capture;
    FolderManager unbuildable(-1, 620);
    const std::string attempt = "Error while creating rectangle.";
    // The constructor itself makes one attempt.
    EXPECT_EQ(testsupport::countLines(capture.take(), attempt), 1);
    const struct {
        Folder* shown;
        bool rebuilt;
    } steps[] = {{user.getRootFolder(), false},
                 {user.getRootFolder(), false},
                 {backups.getRootFolder(), true},
                 {backups.getRootFolder(), false},
                 {user.getRootFolder(), true}};
    for (const auto& step : steps) {
        testsupport::CaptureStdout displayed;
        unbuildable.display(step.shown);
        unbuildable.doDisplay();
        EXPECT_EQ(testsupport::countLines(displayed.take(), attempt), step.rebuilt ? 1 : 0) << step.shown->getName();
    }
}

TEST_F(FolderManagerTest, NameClicksSelectAndAClickBesideTheMenuOnlyClosesIt) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    show(user.getRootFolder());
    // With nothing selected, a right click anywhere in the panel opens no menu.
    testsupport::pushClick(300, 500, true);  // nothing selected yet
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);

    pushClickOn(listing().find("Dokumenty").name);
    Engine::runFrame();
    // A left click on a name reports that folder through the callback and also selects it.
    EXPECT_EQ(clicked, std::vector<Folder*>{docs});
    testsupport::pushClick(300, 500, true);  // the left click selected too
    Engine::runFrame();
    // The menu opens with its corner at the pointer and takes input, so later clicks reach it
    // first.
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), menu());
    EXPECT_DOUBLE_EQ(menu()->getPosition().getX(), 300);
    EXPECT_DOUBLE_EQ(menu()->getPosition().getY(), 500);

    // A left click on another name while the menu is open only closes the menu: no callback fires
    // and no new folder is selected.
    pushClickOn(listing().find("Uživatel").name);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(clicked.size(), 1u);
    testsupport::pushClick(300, 500, true);  // closing dropped the selection
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
}

// The callback runs through a copy: what it holds outlives its own replacement.
TEST_F(FolderManagerTest, NameClickMayReplaceTheCallbackWhileItRuns) {
    show(user.getRootFolder());
    std::vector<std::string> heard;
    // The captured string is what would be lost if the callback that is running were destroyed by
    // its own replacement.
    const std::string first = "the first callback, with a text too long to be kept inside the callback";
    panel->setOnClickFunc([this, &heard, first](Folder*) {
        panel->setOnClickFunc([&heard](Folder*) { heard.push_back("second"); });
        heard.push_back(first);
    });

    for (int i = 0; i < 2; ++i) {
        pushClickOn(listing().find("Uživatel").name);
        Engine::runFrame();
    }

    // The first click ran the first callback, which installed the second; the second click ran the
    // replacement.
    EXPECT_EQ(heard, (std::vector<std::string>{first, "second"}));
}

// A click that reaches the open menu through the whole scene, later in the frame that opened
// it, closes the menu and goes no further.
TEST_F(FolderManagerTest, MenuBackgroundTakesTheClickThatClosesIt) {
    Folder* root = user.getRootFolder();
    addFolder(root, "a");
    addFolder(root, "b");
    show(root);
    // The menu opens downwards from b's name, so a's name above it lies beside the items.
    pushClickOn(listing().find("b").name, true);
    // Both clicks are queued before a single frame runs. The right click opens the menu, and the
    // left click, handled in the same frame, must close the menu and do nothing else.
    pushClickOn(listing().find("a").name);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_TRUE(clicked.empty()) << "the name beneath the menu took the click";
    // Closing the menu this way also drops the selection.
    EXPECT_EQ(FolderManagerInspector(panel).selected(), nullptr);
}

TEST_F(FolderManagerTest, IconClickTogglesAndFallsThroughToTheBackground) {
    Folder* root = user.getRootFolder();
    Folder* docs = addFolder(root, "Dokumenty");
    addFolder(docs, "Zprávy");
    Folder* pics = addFolder(root, "Obrázky");
    // With every flag cleared, the menu for "Obrázky" offers only the create item.
    pics->unsetFlag(Folder::ALL_FLAGS);
    show(root);

    // A left click on an icon toggles the folder's collapsed state and neither selects the folder
    // nor opens a menu.
    pushClickOn(listing().find("Dokumenty").icon);
    Engine::runFrame();
    EXPECT_TRUE(docs->isCollapsed());
    EXPECT_EQ(listing().names(), (std::vector<std::string>{"Uživatel", "Dokumenty", "Obrázky"}));
    EXPECT_EQ(menu(), nullptr);

    pushClickOn(listing().find("Obrázky").name);
    Engine::runFrame();
    // A right click on another icon toggles it, then opens the menu for the folder selected before.
    pushClickOn(listing().find("Dokumenty").icon, true);
    Engine::runFrame();
    EXPECT_FALSE(docs->isCollapsed());
    EXPECT_NE(listing().find("Zprávy").name, nullptr);
    EXPECT_EQ(menuLabels(), std::vector<std::string>{"Vytvořit složku"});
}

// A selection lasts while the same tree is redisplayed, and is dropped once another folder tree
// has been shown.
TEST_F(FolderManagerTest, AnotherTreeDropsTheSelection) {
    addFolder(user.getRootFolder(), "Dokumenty");
    Disk other(TERABYTE, "Jiný", false);
    show(user.getRootFolder());
    pushClickOn(listing().find("Dokumenty").name);
    Engine::runFrame();
    show(user.getRootFolder());  // the same tree keeps it
    testsupport::pushClick(300, 500, true);
    Engine::runFrame();
    ASSERT_NE(menu(), nullptr);
    // Choosing an item closes the menu, so the second part of the test starts with no menu open.
    chooseItem("Komprimovat složku");

    pushClickOn(listing().find("Dokumenty").name);
    Engine::runFrame();
    // Displaying another disk's root and then the original one again must leave nothing selected.
    show(other.getRootFolder());
    show(user.getRootFolder());
    testsupport::pushClick(300, 500, true);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(FolderManagerTest, MenuItemsFollowTheFlagsOfTheSelectedFolder) {
    Folder* root = user.getRootFolder();
    Folder* downloads = addFolder(root, "Stažené");
    // Each case's expected items in the table below show what the flags cleared here remove from
    // that folder's menu.
    downloads->unsetFlag(7);
    Folder* docs = addFolder(root, "Dokumenty");
    docs->unsetFlag(6);
    Folder* mine = addFolder(docs, "Moje");
    Folder* packed = addFolder(docs, "Zabalená");
    packed->setCompressed(true);
    Folder* renameOnly = addFolder(root, "Jen jméno");
    // Clearing the compress and remove flags leaves create and rename.
    renameOnly->unsetFlag(Folder::CAN_BE_COMPRESSED | Folder::CAN_BE_REMOVED);
    (void)mine;

    struct Case {
        const char* folder;
        std::vector<std::string> items;
    };
    // "Zabalená" is compressed, so it offers the decompress item in place of the compress one. The
    // root, like a folder with every flag cleared, offers only create.
    const Case cases[] = {
        {"Moje", {"Vytvořit složku", "Přejmenovat složku", "Komprimovat složku", "Smazat složku"}},
        {"Zabalená", {"Vytvořit složku", "Přejmenovat složku", "Dekomprimovat složku", "Smazat složku"}},
        {"Dokumenty", {"Vytvořit složku", "Komprimovat složku"}},
        {"Jen jméno", {"Vytvořit složku", "Přejmenovat složku"}},
        {"Stažené", {"Vytvořit složku"}},
        {"Uživatel", {"Vytvořit složku"}},
    };
    show(root);
    for (const Case& c : cases) {
        rightClickName(c.folder);
        EXPECT_EQ(menuLabels(), c.items) << c.folder;
        std::vector<Text*> items = menuItems();
        // The menu's first child is its background rectangle, sized to the widest item and the
        // summed item heights.
        auto* menuBackground = dynamic_cast<Rectangle*>(childrenOf(menu())[0]);
        ASSERT_NE(menuBackground, nullptr);
        int y = 0;
        int width = 0;
        for (Text* t : items) {
            EXPECT_DOUBLE_EQ(t->getPosition().getX(), 0) << c.folder;
            EXPECT_DOUBLE_EQ(t->getPosition().getY(), y) << c.folder;
            y += t->getHeight();
            width = std::max(width, t->getWidth());
        }
        EXPECT_EQ(menuBackground->getWidth(), width) << c.folder;
        EXPECT_EQ(menuBackground->getHeight(), y) << c.folder;
        // One more child than items means that items from earlier openings were not kept.
        EXPECT_EQ(childrenOf(menu()).size(), items.size() + 1) << "the last opening's items are gone";
        // (639, 0) is the panel's top-right pixel, outside every menu opened here.
        testsupport::pushClick(639, 0);  // beside the menu: closes it
        Engine::runFrame();
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(FolderManagerTest, CompressTogglesTheFolderAndClosesTheMenu) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    File* file = new File();
    ASSERT_TRUE(docs->addFile(file));
    show(user.getRootFolder());
    changes.clear();
    // The file is compressed along with its folder. The change is reported once, as a modification
    // of that folder.
    rightClickName("Dokumenty");
    chooseItem("Komprimovat složku");
    EXPECT_TRUE(docs->isCompressed());
    EXPECT_TRUE(file->isCompressed());
    EXPECT_EQ(changes, std::vector<std::string>{"FOLDER_MODIFIED Dokumenty"});
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    // Redrawing after the change is what puts the zip overlay on the row.
    show(user.getRootFolder());  // as the game redraws after a change
    ASSERT_NE(listing().find("Dokumenty").zip, nullptr);

    rightClickName("Dokumenty");
    chooseItem("Dekomprimovat složku");
    EXPECT_FALSE(docs->isCompressed());
}

TEST_F(FolderManagerTest, CreateAddsOneSubfolderEvenWithTwoReturnsInAFrame) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    show(user.getRootFolder());
    changes.clear();
    rightClickName("Dokumenty");
    // Choosing the create item replaces the menu with a name box, which then takes input.
    chooseItem("Vytvořit složku");
    ASSERT_NE(nameBox(), nullptr);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nameBox());

    // Two names, each confirmed, in one frame. Only the first confirmation acts, and it closes the
    // box, so "2" creates nothing.
    testsupport::pushText("Účty");
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    testsupport::pushText("2");
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    Engine::runFrame();
    EXPECT_EQ(changes, std::vector<std::string>{"FOLDER_ADDED Účty"});
    ASSERT_NE(docs->getFolder("Účty"), nullptr);
    // The new folder starts with every flag set.
    EXPECT_EQ(docs->getFolder("Účty")->getFlag(Folder::ALL_FLAGS), Folder::ALL_FLAGS);
    EXPECT_EQ(docs->getFolders().size(), 1u);
    EXPECT_EQ(nameBox(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    show(user.getRootFolder());
    EXPECT_NE(listing().find("Účty").name, nullptr);
}

TEST_F(FolderManagerTest, RenameRenamesOnceAndDropsTheSelection) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    Folder* mine = addFolder(docs, "Moje");
    show(user.getRootFolder());
    rightClickName("Moje");
    chooseItem("Přejmenovat složku");
    // As with create, only the first Return in the frame acts.
    testsupport::pushText("Naše");
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    testsupport::pushText("X");
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    Engine::runFrame();
    EXPECT_EQ(mine->getName(), "Naše");
    EXPECT_EQ(nameBox(), nullptr);
    // After the rename the selection is gone, so a right click opens no menu.
    testsupport::pushClick(300, 500, true);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);
}

TEST_F(FolderManagerTest, RefusedCreateOrRenameChangesNothingAndClosesTheBox) {
    struct Case {
        const char* folder;
        const char* item;
        const char* name;
    };
    // "FOTKY" clashes with "Fotky" across ASCII case, and renaming "Zprávy" to "fotky" clashes
    // with the same sibling. Both are refused.
    const Case cases[] = {
        {"Dokumenty", "Vytvořit složku", "FOTKY"},
        {"Zprávy", "Přejmenovat složku", "fotky"},
    };
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    Folder* photos = addFolder(docs, "Fotky");
    Folder* news = addFolder(docs, "Zprávy");
    show(user.getRootFolder());
    for (const Case& c : cases) {
        changes.clear();
        rightClickName(c.folder);
        chooseItem(c.item);
        typeAndConfirm(c.name);
        EXPECT_TRUE(changes.empty()) << c.item;
        EXPECT_EQ(docs->getFolders().size(), 2u) << c.item;
        EXPECT_EQ(photos->getName(), "Fotky");
        EXPECT_EQ(news->getName(), "Zprávy");
        EXPECT_EQ(nameBox(), nullptr) << c.item;
        EXPECT_EQ(Engine::getInputRoot(), nullptr) << c.item;
        // A refusal still drops the selection, so the right click opens no menu.
        testsupport::pushClick(300, 500, true);
        Engine::runFrame();
        EXPECT_EQ(menu(), nullptr) << c.item;
    }
}

TEST_F(FolderManagerTest, DeleteRemovesTheWholeSubtreeWithOneReport) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    Folder* old = addFolder(docs, "Staré");
    Folder* inner = addFolder(old, "Vnitřní");
    // Files in the subtree do not add their own reports; the deletion yields a single report for
    // the removed folder.
    ASSERT_TRUE(old->addFile(new File()));
    ASSERT_TRUE(inner->addFile(new File()));
    show(user.getRootFolder());
    changes.clear();
    rightClickName("Staré");
    chooseItem("Smazat složku");
    EXPECT_EQ(changes, std::vector<std::string>{"FOLDER_REMOVED Staré"});
    EXPECT_TRUE(docs->getFolders().empty());
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    // By the end of the frame that ran the item, the deleted subtree is no longer listed.
    EXPECT_EQ(listing().names(), (std::vector<std::string>{"Uživatel", "Dokumenty"}));
}

TEST_F(FolderManagerTest, AFolderNamedDownloadsIsNeverDeletedThroughTheMenu) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    // This "Stažené" sits inside "Dokumenty", not at the root. The menu offers the delete item,
    // but choosing it removes nothing and only closes the menu.
    Folder* own = addFolder(docs, "Stažené");
    show(user.getRootFolder());
    changes.clear();
    rightClickName("Stažené");
    ASSERT_EQ(menuLabels().back(), "Smazat složku");
    chooseItem("Smazat složku");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(docs->getFolder("Stažené"), own);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
}

TEST_F(FolderManagerTest, MenuCornerLiesAtThePointerWhereverThePanelIs) {
    addFolder(user.getRootFolder(), "Dokumenty");
    // The panel is moved to (100, 50) to check that the menu is placed relative to the panel.
    panel->setPosition(Vec2(100, 50));
    show(user.getRootFolder());
    pushClickOn(listing().find("Dokumenty").name);
    // 100 + 639 and 50 + 619: the click lands on the last pixel inside the panel.
    testsupport::pushClick(739, 669, true);  // the panel's bottom-right pixel
    Engine::runFrame();
    ASSERT_NE(menu(), nullptr);
    // The menu's position is local to the panel and is not pulled back to fit inside it, so its
    // first item starts exactly at the pointer.
    EXPECT_DOUBLE_EQ(menu()->getPosition().getX(), 639);
    EXPECT_DOUBLE_EQ(menu()->getPosition().getY(), 619);
    EXPECT_DOUBLE_EQ(menuItems()[0]->getCombinedPosition().getX(), 739);
    EXPECT_DOUBLE_EQ(menuItems()[0]->getCombinedPosition().getY(), 669);
}

// Backups pruned while the backup disk is shown: a click of the same pass on the old row
// must reach nothing of the deleted folder.
TEST_F(FolderManagerTest, RowsOfAFolderRemovedDuringThePassAreInert) {
    Folder* docs = addFolder(user.getRootFolder(), "Dokumenty");
    ASSERT_TRUE(docs->addFile(new File()));
    // The probe measures the size of one compressed copy of the user's root.
    Folder probe("probe");
    probe.addFolder(new Folder(*user.getRootFolder()));
    probe.setCompressed(true);
    // Worked case: a probe of 1000 gives a capacity of 1500, room for one backup but not for two,
    // so backing up again prunes the first backup.
    Disk backups(probe.getSize() * 3 / 2, "Zálohy", true);
    // Like the fixture's handler for the user disk, removals on the backup disk are passed on to
    // the panel.
    backups.setOnChange([this](DiskChange c) {
        if (c.type == DiskChange::FOLDER_REMOVED) {
            panel->diskChanged(c);
        }
    });
    ASSERT_TRUE(user.backup(&backups));
    show(backups.getRootFolder());
    ASSERT_EQ(listing().rows.size(), 2u);
    Image* oldIcon = listing().rows[1].icon;
    Text* oldName = listing().rows[1].name;

    auto* button = new Rectangle(100, 50, Color(0, 0, 0, 255));
    // (700, 650) lies outside the 640 × 620 panel, so the button's click never reaches the panel.
    button->setPosition(Vec2(700, 650));
    button->setOnClickFunc([&](int, int, bool) { return user.backup(&backups); });
    Engine::addObject(button);
    // The button's click comes first in the queue. Its backup removes the old backup folder within
    // the same frame, before the queued clicks on that folder's old icon and name are handled.
    pushClickOn(button);
    pushClickOn(oldIcon);
    pushClickOn(oldName);
    pushClickOn(oldName, true);
    Engine::runFrame();

    ASSERT_EQ(backups.getRootFolder()->getFolders().size(), 1u);
    Folder* fresh = *backups.getRootFolder()->getFolders().begin();
    // The new backup is still collapsed, as the old row showed its folder, so the icon click
    // toggled nothing.
    EXPECT_TRUE(fresh->isCollapsed());
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(menu(), nullptr);
    ASSERT_EQ(listing().rows.size(), 2u);
    EXPECT_EQ(listing().rows[1].name->getText(), fresh->getName());
}

TEST_F(FolderManagerTest, RemovalDropsASelectionInsideTheRemovedSubtree) {
    Folder* root = user.getRootFolder();
    Folder* docs = addFolder(root, "Dokumenty");
    addFolder(docs, "Uvnitř");
    show(root);
    // Selects the nested folder with a left click.
    pushClickOn(listing().find("Uvnitř").name);
    Engine::runFrame();
    // Removing through the folder fires the disk report that the fixture forwards to the panel;
    // the test then deletes the detached folder.
    ASSERT_TRUE(root->removeFolder("Dokumenty"));
    delete docs;
    Engine::runFrame();
    EXPECT_EQ(listing().names(), std::vector<std::string>{"Uživatel"});
    // The selection inside the removed subtree is gone, so no menu opens.
    testsupport::pushClick(300, 500, true);
    Engine::runFrame();
    EXPECT_EQ(menu(), nullptr);

    // A shown tree that is itself removed is no longer shown.
    Folder* sub = addFolder(root, "Podstrom");
    show(sub);
    ASSERT_TRUE(root->removeFolder("Podstrom"));
    delete sub;
    Engine::runFrame();
    // Removing the displayed folder itself clears the panel's folder and empties the listing.
    EXPECT_EQ(panel->getFolder(), nullptr);
    EXPECT_TRUE(listing().rows.empty());
}

TEST_F(FolderManagerTest, NameBoxDoesNotActOnAFolderRemovedMeanwhile) {
    Folder* root = user.getRootFolder();
    Folder* docs = addFolder(root, "Dokumenty");
    show(root);
    rightClickName("Dokumenty");
    chooseItem("Přejmenovat složku");
    ASSERT_NE(nameBox(), nullptr);
    // The folder the name box acts on is removed and deleted while the box is still open.
    ASSERT_TRUE(root->removeFolder("Dokumenty"));
    delete docs;
    changes.clear();
    typeAndConfirm("Nové");
    // Confirming the box then reports nothing and creates nothing, but still closes the box and
    // gives up input.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(root->getFolders().empty());
    EXPECT_EQ(nameBox(), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
}

TEST_F(FolderManagerTest, PanelDestroyedWithANameBoxOpenFreesTheBox) {
    addFolder(user.getRootFolder(), "Dokumenty");
    show(user.getRootFolder());
    rightClickName("Dokumenty");
    chooseItem("Vytvořit složku");
    ASSERT_NE(nameBox(), nullptr);
    // Detached from the scene root before deletion so the root keeps no pointer to the freed
    // panel. The pointer is then cleared in the fixture.
    Engine::getRoot()->removeChild(panel);
    delete panel;
    panel = nullptr;
    // Destroying the panel also stops its open name box from holding input.
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
}
