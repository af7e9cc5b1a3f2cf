/*
 * Tests the game's file panel: how it lays out a folder's rows, colours and scrolls them, which
 * context-menu items it offers for the disk's read-only flag, the selection and the clipboard, and
 * how cut, copy, paste and delete change the folders. The fixture builds a writable user disk with
 * two folders and a panel on the right half of the screen. Every change a disk reports goes both
 * into the changes log, as a described string, and on to the panel's diskChanged. Input is
 * simulated by pushing events and running one engine frame, and the panel's parts are reached
 * through the filepanel view helpers and FileManagerInspector. Table-driven tests run several
 * cases in one fixture and undo each case's clipboard and file state before the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disk.h"
#include "diskFixtures.h"
#include "engine.h"
#include "file.h"
#include "fileManager.h"
#include "fileManagerInspector.h"
#include "filePanelView.h"
#include "folder.h"
#include "image.h"
#include "rectangle.h"
#include "testSupport.h"
#include "text.h"
#include "utils.h"
#include "virus.h"

using namespace filepanel;

namespace {

// Capacity of the fixture's disks, far above what these downloads need, so only the test that
// builds its own small disk ever fills one.
const std::int64_t TERABYTE = 1000000000000LL;
// The panel spans x 640 to 1280 and y 0 to 620; BARE_X and BARE_Y are chosen inside that area, and
// closeMenu's x of 10 outside it.
const int PANEL_W = 640;
const int PANEL_H = 620;
const int PANEL_X = 640;
// A point of the panel's bare background, below the few rows these tests build.
const int BARE_X = 1000;
const int BARE_Y = 560;

// Pads with spaces up to width but never cuts: padded("a.txt", 40) is "a.txt" and 35 spaces, while
// a text of 40 bytes or more comes back whole, as the overlong row expects.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

// Streams each channel through int, so a channel held as a byte prints as a number and not as a
// character; white gives "255,255,255,255".
std::string rgba(const Color& c) {
    std::ostringstream out;
    out << int(c.getR()) << "," << int(c.getG()) << "," << int(c.getB()) << "," << int(c.getA());
    return out.str();
}

// The line the engine prints when the input root changes, with the pointer written as an integer,
// so a null root gives "set input 0".
std::string setInputLine(const void* p) {
    std::ostringstream out;
    out << "set input " << reinterpret_cast<std::uintptr_t>(p);
    return out.str();
}

// A random download under a chosen name and with chosen permissions, put into a folder.
File* addFile(Folder* folder, const std::string& name, int permissions = 644) {
    // A name the folder refuses, such as a duplicate, only records a failure here; the file is
    // still returned to the caller.
    File* f = fixtures::namedFile(name);
    f->setPermissions(permissions);
    EXPECT_TRUE(folder->addFile(f)) << name;
    return f;
}

// The game's screen around one panel: the user disk with two folders, an optional read-only
// backup disk, and both disks' changes handed to the panel as they are delivered.
class FileManagerTest : public ::testing::Test {
protected:
    // The seed fixes the types and sizes of the random downloads, and several tests depend on it:
    // all four file kinds among the rows, and a file that shrinks when compressed. The folders and
    // the panel are made with new; the folders are handed to the disk's root and the panel to the
    // engine's scene.
    void SetUp() override {
        // Without an opened headless engine none of the pictures, texts or frames below can work,
        // so SetUp stops here.
        ASSERT_TRUE(engine.opened());
        // Entries left by pictures made without a renderer would measure 0 x 0.
        Image::freeCache();
        Engine::seedRandom(11);
        userDisk = std::make_unique<Disk>(TERABYTE, "Uživatel", false);
        downloads = new Folder("Stažené");
        documents = new Folder("Dokumenty");
        userDisk->getRootFolder()->addFolder(downloads);
        userDisk->getRootFolder()->addFolder(documents);
        panel = new FileManager(PANEL_W, PANEL_H);
        panel->setPosition(Vec2(PANEL_X, 0));
        // From here on, each frame run by the tests delivers events to the panel through the
        // scene.
        Engine::addObject(panel);
        listen(*userDisk);
    }

    // The panel leaves the scene before it is deleted, so the scene keeps no pointer to it; the
    // virus goes only after the disks whose files may point to it.
    void TearDown() override {
        Engine::getRoot()->removeChild(panel);
        delete panel;
        userDisk.reset();
        backupDisk.reset();
        virus.reset();
    }

    void listen(Disk& disk) {
        // The change is logged before the panel hears it, so the log keeps the order in which the
        // disk delivered its changes.
        disk.setOnChange([this](DiskChange c) {
            changes.push_back(fixtures::describe(c));
            panel->diskChanged(c);
        });
    }

    // A backup of the user disk; returns the copy of `Stažené` in it.
    Folder* makeBackup() {
        // The third argument makes this disk read-only; its changes are logged and handed to the
        // panel like the user disk's. backup puts one folder into the backup's root, holding a
        // copy of the user disk under its name, so the copy of Stažené lies at <first
        // folder>/Uživatel/Stažené.
        backupDisk = std::make_unique<Disk>(TERABYTE, "Zálohy", true);
        listen(*backupDisk);
        EXPECT_TRUE(userDisk->backup(backupDisk.get()));
        Folder* backupFolder = *backupDisk->getRootFolder()->getFolders().begin();
        return backupFolder->getFolder("Uživatel")->getFolder("Stažené");
    }

    void frame() { Engine::runFrame(); }

    // The assertion leaves only this helper: a missing row records a fatal failure, and the
    // calling test goes on.
    void clickRow(const std::string& name, bool right) {
        Text* row = rowOf(panel, name);
        ASSERT_NE(row, nullptr) << name;
        pushClickOn(row, right);
        frame();
    }

    void rightClickBare() {
        testsupport::pushClick(BARE_X, BARE_Y, true);
        frame();
    }

    // A click far from the menu's items, which only closes it.
    void closeMenu() {
        // x 10 lies left of the panel, which starts at x 640, so the click reaches neither the
        // menu's items nor a row.
        testsupport::pushClick(10, 700);
        frame();
    }

    // Shows the folder and picks "Vložit soubor" from the menu of its bare background,
    // recording only what the paste reports.
    void pasteInto(Folder* target) {
        panel->display(target);
        changes.clear();
        // The paste item comes from the bare background's menu, which offers it only while the
        // clipboard holds something (see the menu table below).
        rightClickBare();
        choose("Vložit soubor");
    }

    // The pointer is moved over the panel's background first so that the wheel event reaches the
    // panel. A negative amount scrolls down one row, a positive one up one row, and 0 also goes
    // down.
    void wheel(int amount) {
        testsupport::pushMotion(BARE_X, BARE_Y);
        testsupport::pushWheel(amount);
        frame();
    }

    // Gives an empty list when no menu is open; only the Text children are items, so the menu's
    // background rectangle is skipped.
    std::vector<std::string> menuLabels() {
        std::vector<std::string> labels;
        Group* menu = menuOf(panel);
        if (menu == nullptr) {
            return labels;
        }
        for (Object* o : childrenOf(menu)) {
            if (auto item = dynamic_cast<Text*>(o)) {
                labels.push_back(item->getText());
            }
        }
        return labels;
    }

    // The first item whose label matches exactly, or null when no menu is open or no item has that
    // label.
    Text* menuItem(const std::string& label) {
        Group* menu = menuOf(panel);
        if (menu != nullptr) {
            for (Object* o : childrenOf(menu)) {
                if (auto item = dynamic_cast<Text*>(o); item && item->getText() == label) {
                    return item;
                }
            }
        }
        return nullptr;
    }

    void choose(const std::string& label) {
        Text* item = menuItem(label);
        ASSERT_NE(item, nullptr) << label;
        pushClickOn(item);
        frame();
    }

    // Opens the menu on a row and picks one of its items.
    void act(const std::string& name, const std::string& label) {
        clickRow(name, true);
        choose(label);
    }

    // Each row's text starts with the file's name, padded with spaces, so cutting at the first
    // space gives the name for every name these tests use.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& row : viewOf(panel).rows) {
            std::string text = row.text->getText();
            names.push_back(text.substr(0, text.find(' ')));
        }
        return names;
    }

    // Declared first, the engine is destroyed last, so TearDown and the other members' destruction
    // all run while it is still open.
    testsupport::HeadlessEngine engine;
    std::unique_ptr<Virus> virus;
    std::unique_ptr<Disk> userDisk;
    std::unique_ptr<Disk> backupDisk;
    // Owned by the disk's root folder and not by the fixture; documents is set to null by the test
    // that deletes it.
    Folder* downloads = nullptr;
    Folder* documents = nullptr;
    FileManager* panel = nullptr;
    std::vector<std::string> changes;
};

}  // namespace

// The expected texts follow the number's last three decimal digits, each taken with the sign that
// C++'s remainder gives it, through its low three bits. 999 gives 1 in each group (--x); 888 gives
// 0 (---); -644 gives -4, -4 and -6, whose low bits are 4, 4 and 2 (-w- r-- r--). The number in
// brackets is at least three characters wide, sign included: 5 as 005, -1 as -01.
TEST(FileManagerPermissions, TextOfAnyNumber) {
    struct Case {
        int permissions;
        const char* text;
    };
    const Case cases[] = {
        {644, "rw- r-- r-- (644)"},
        {755, "rwx r-x r-x (755)"},
        {5, "--- --- r-x (005)"},
        {0, "--- --- --- (000)"},
        {1644, "rw- r-- r-- (1644)"},
        {888, "--- --- --- (888)"},
        {999, "--x --x --x (999)"},
        {-1, "--- --- rwx (-01)"},
        {-644, "-w- r-- r-- (-644)"},
        {INT_MIN, "-w- r-- --- (-2147483648)"},
        {INT_MAX, "rw- r-- rwx (2147483647)"},
    };
    // As the self-check builds it: no window, no area.
    FileManager panel(0, 0);
    for (const Case& c : cases) {
        // Streaming the number names the failing case in the report.
        EXPECT_EQ(panel.parsePermissions(c.permissions), c.text) << c.permissions;
    }
}

// Each row's icon sits at x 10 and its text at twice the icon's width, 5 pixels below the icon's
// top; every row starts where the one above it ends, the first just below the header. A row's text
// is the name padded to 40, the permissions padded to 25, then the size; 600 reads rw- --- ---.
TEST_F(FileManagerTest, RowsStackBelowTheHeader) {
    File* a = addFile(downloads, "a.txt", 600);
    addFile(downloads, "b.txt", 755);
    addFile(downloads, "c.txt");
    panel->display(downloads);

    auto view = viewOf(panel);
    ASSERT_NE(view.header, nullptr);
    EXPECT_EQ(view.header->getText(), "Stažené");
    EXPECT_EQ(rgba(view.header->getColor()), "255,255,255,255");
    EXPECT_DOUBLE_EQ(view.header->getCombinedPosition().getX(), PANEL_X);
    EXPECT_DOUBLE_EQ(view.header->getCombinedPosition().getY(), 0);
    // Three rows fit easily, and the list starts at its first file, so neither arrow is shown.
    EXPECT_EQ(view.up, nullptr);
    EXPECT_EQ(view.down, nullptr);
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    double y = view.header->getHeight();
    for (const auto& row : view.rows) {
        EXPECT_DOUBLE_EQ(row.icon->getPosition().getX(), 10);
        EXPECT_DOUBLE_EQ(row.icon->getPosition().getY(), y);
        EXPECT_DOUBLE_EQ(row.text->getPosition().getX(), 2 * row.icon->getWidth());
        EXPECT_DOUBLE_EQ(row.text->getPosition().getY(), y + 5);
        EXPECT_GT(row.icon->getHeight(), 0);
        y += row.icon->getHeight();
    }
    EXPECT_EQ(view.rows[0].text->getText(),
              padded("a.txt", 40) + padded("rw- --- --- (600)", 25) + fileSizeToStr(a->getSize()));
}

// All 40 names are four characters long (f100 to f139), so the first four characters of a row's
// text give the file's name. The type indexes the pictures in the order exe, file, img, vid. Not
// every file need get a row in a panel 620 high, so only the rows shown are checked.
TEST_F(FileManagerTest, IconFollowsTheFileType) {
    const char* const pictures[] = {"res/exe.png", "res/file.png", "res/img.png", "res/vid.png"};
    for (int i = 0; i < 40; ++i) {
        addFile(downloads, "f" + std::to_string(100 + i));
    }
    panel->display(downloads);
    auto view = viewOf(panel);
    ASSERT_FALSE(view.rows.empty());
    std::set<std::string> seen;
    for (const auto& row : view.rows) {
        File* f = downloads->getFile(row.text->getText().substr(0, 4));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(row.icon->getFilename(), pictures[f->getType()]) << f->getName();
        seen.insert(row.icon->getFilename());
    }
    // The set holds each distinct picture once, so 4 means that every kind appeared among the rows
    // shown.
    EXPECT_EQ(seen.size(), 4u) << "the seed should give every kind of file";
}

TEST_F(FileManagerTest, RowColourByClipboardAndDiscovery) {
    struct Case {
        const char* name;
        bool infected;
        bool discovered;
        bool cut;
        const char* colour;
    };
    // White by default and for an infection not yet discovered, red once it is discovered, and
    // grey for a file on the clipboard by a cut, which wins over the red.
    const Case cases[] = {
        {"a", false, false, false, "255,255,255,255"},
        {"b", true, false, false, "255,255,255,255"},
        {"c", true, true, false, "255,100,100,255"},
        {"d", true, true, true, "150,150,150,255"},
    };
    virus = std::make_unique<Virus>();
    for (const Case& c : cases) {
        File* f = addFile(downloads, c.name);
        if (c.infected) {
            f->setVirus(virus.get());
            f->getVirusState().discovered = c.discovered;
        }
    }
    panel->display(downloads);
    for (const Case& c : cases) {
        if (c.cut) {
            // Cuts are made only after the display, through the menu, so each cut row's colour
            // comes from the panel's own handling of the cut.
            act(c.name, "Vyjmout soubor");
        }
    }
    for (const Case& c : cases) {
        Text* row = rowOf(panel, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(rgba(row->getColor()), c.colour) << c.name;
    }
}

TEST_F(FileManagerTest, CompressedFolderShowsBothSizes) {
    Folder* packed = new Folder("Archiv");
    userDisk->getRootFolder()->addFolder(packed);
    File* f = addFile(packed, "big.avi");
    // Compressing the folder after the file was added still makes the file compressed, as the
    // assertion below checks.
    packed->setCompressed(true);
    ASSERT_TRUE(f->isCompressed());
    panel->display(packed);

    auto view = viewOf(panel);
    EXPECT_EQ(view.header->getText(), "Archiv (komprimovaná složka)");
    ASSERT_EQ(view.rows.size(), 1u);
    // In a compressed folder the size column shows the file's size and its real size, separated by
    // a slash, and the header names the folder as compressed.
    const std::string sizes = fileSizeToStr(f->getSize()) + "/" + fileSizeToStr(f->getRealSize());
    EXPECT_EQ(view.rows[0].text->getText(), padded("big.avi", 40) + padded("rw- r-- r-- (644)", 25) + sizes);
}

TEST_F(FileManagerTest, OverlongRowIsShownWhole) {
    Folder* packed = new Folder("Archiv");
    userDisk->getRootFolder()->addFolder(packed);
    // The name is far longer than the 40 columns of the name field, so nothing pads it and nothing
    // cuts it; the permissions field follows right after it.
    const std::string name = std::string(120, 'x') + "ž.txt";
    File* f = addFile(packed, name);
    packed->setCompressed(true);
    panel->display(packed);
    auto view = viewOf(panel);
    ASSERT_EQ(view.rows.size(), 1u);
    EXPECT_EQ(view.rows[0].text->getText(), name + padded("rw- r-- r-- (644)", 25) + fileSizeToStr(f->getSize()) +
                                                "/" + fileSizeToStr(f->getRealSize()));
}

TEST_F(FileManagerTest, DownArrowOnceTheNextRowWouldNotFit) {
    panel->display(downloads);
    // The header and icon heights are measured here, so the panel below fits exactly five rows
    // whatever the font and picture sizes.
    const int header = viewOf(panel).header->getHeight();
    const int icon = Image("res/file.png", 0, 0).getHeight();
    ASSERT_GT(icon, 0);
    // A panel exactly as high as its header and five rows.
    const int height = header + 5 * icon;
    // This second panel is never added to the scene; it is only displayed and its view read.
    FileManager exact(PANEL_W, height);
    struct Case {
        int files;
        std::size_t rows;
        bool arrow;
    };
    const Case cases[] = {
        {4, 4, false},
        // The fifth row fills the panel: the arrow comes although no further file follows.
        {5, 5, true},
        {6, 5, true},
    };
    // Each case gets a folder of its own (n4, n5, n6), so the counts do not add up across cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files");
        Folder* folder = new Folder("n" + std::to_string(c.files));
        userDisk->getRootFolder()->addFolder(folder);
        for (int i = 0; i < c.files; ++i) {
            addFile(folder, "f" + std::to_string(100 + i));
        }
        exact.display(folder);
        auto view = viewOf(&exact);
        EXPECT_EQ(view.rows.size(), c.rows);
        ASSERT_EQ(view.down != nullptr, c.arrow);
        if (view.down != nullptr) {
            // The down arrow sits in the panel's bottom right corner and is the list's last child.
            EXPECT_DOUBLE_EQ(view.down->getPosition().getX(), PANEL_W - view.down->getWidth());
            EXPECT_DOUBLE_EQ(view.down->getPosition().getY(), height - view.down->getHeight());
            EXPECT_EQ(childrenOf(filepanel::listOf(&exact)).back(), view.down);
        }
    }
    // Leaves this local panel showing no folder before it goes out of scope.
    exact.clearView();
}

// Each wheel step moves the list by one row, and nothing stops it past the last file. Here the
// position goes 0, 1, 2, 3, then 4 with the wheel of 0; three steps up bring it back to 1 (rows b
// and c), and one more to 0.
TEST_F(FileManagerTest, WheelScrollsByRowsWithoutUpperBound) {
    addFile(downloads, "a");
    addFile(downloads, "b");
    addFile(downloads, "c");
    panel->display(downloads);

    wheel(-1);
    auto view = viewOf(panel);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b", "c"}));
    ASSERT_NE(view.up, nullptr);
    EXPECT_DOUBLE_EQ(view.up->getPosition().getX(), PANEL_W - view.up->getWidth());
    EXPECT_DOUBLE_EQ(view.up->getPosition().getY(), 0);

    // Past the end: the header and the up arrow only; a wheel amount of 0 also goes down.
    wheel(-1);
    wheel(-1);
    wheel(0);
    EXPECT_TRUE(rowNames().empty());
    EXPECT_NE(viewOf(panel).up, nullptr);

    // Another folder keeps the position.
    addFile(documents, "x");
    addFile(documents, "y");
    panel->display(documents);
    EXPECT_TRUE(rowNames().empty());
    panel->display(downloads);

    // As many steps back up as went down.
    for (int i = 0; i < 3; ++i) {
        wheel(1);
    }
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b", "c"}));
    wheel(1);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(viewOf(panel).up, nullptr);

    // Up at the top stays there and still rebuilds the list.
    addFile(downloads, "0");
    wheel(1);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"0", "a", "b", "c"}));
}

TEST_F(FileManagerTest, WheelStopsAtTheLargestScrollPosition) {
    addFile(downloads, "a");
    addFile(downloads, "b");
    panel->display(downloads);
    // A reference into the panel's own field, so the writes and reads below act on the panel
    // itself.
    std::int32_t& position = FileManagerInspector(panel).scrollPosition();
    // One step down reaches INT32_MAX; the wheel of 0 must then stay there rather than wrap round
    // to a negative position.
    position = INT32_MAX - 1;
    wheel(-1);
    wheel(0);
    EXPECT_EQ(position, INT32_MAX);
    EXPECT_TRUE(rowNames().empty()) << "the position ran over into the negative";
    EXPECT_NE(viewOf(panel).up, nullptr);
    wheel(1);
    EXPECT_EQ(position, INT32_MAX - 1);
}

TEST_F(FileManagerTest, LeftClickOnRowSelectsAndHandsTheFileOn) {
    File* b = addFile(downloads, "b");
    addFile(downloads, "c");
    panel->display(downloads);
    std::vector<File*> clicked;
    // Every file that a left click on a row hands on is collected here in order.
    panel->setOnClickFunc([&](File* f) { clicked.push_back(f); });

    clickRow("b", false);
    EXPECT_EQ(clicked, std::vector<File*>{b});
    // The selection stays: the bare background now offers the menu for it.
    rightClickBare();
    EXPECT_EQ(menuLabels(), (std::vector<std::string>{"Vyjmout soubor", "Smazat soubor"}));

    // A left click on the header, an icon or the bare background does nothing.
    choose("Vyjmout soubor");
    clicked.clear();
    // All three clicks are queued before the single frame, so one frame must ignore all of them.
    pushClickOn(viewOf(panel).header);
    pushClickOn(viewOf(panel).rows[0].icon);
    testsupport::pushClick(BARE_X, BARE_Y);
    frame();
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(menuOf(panel), nullptr);
}

TEST_F(FileManagerTest, ReadOnlyDiskTintsTheBackgroundUntilTheNextDisplay) {
    addFile(downloads, "a");
    Folder* backupCopy = makeBackup();
    // The panel's first child is taken to be its background rectangle; its colour is grey 100 on a
    // writable disk and tinted red, 150,100,100, on a read-only one.
    auto background = dynamic_cast<Rectangle*>(childrenOf(panel).at(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(rgba(background->getColor()), "100,100,100,255");
    panel->display(backupCopy);
    EXPECT_EQ(rgba(background->getColor()), "150,100,100,255");
    // clearView keeps the tint of the last display, forgets the folder and empties the list; only
    // the next display of a writable folder takes the tint back.
    panel->clearView();
    EXPECT_EQ(rgba(background->getColor()), "150,100,100,255");
    EXPECT_EQ(panel->getFolder(), nullptr);
    EXPECT_EQ(childrenOf(filepanel::listOf(panel)).size(), 0u);
    panel->display(downloads);
    EXPECT_EQ(rgba(background->getColor()), "100,100,100,255");
}

// A background that cannot be built reports every attempt, so each rebuild of it shows.
TEST_F(FileManagerTest, BackgroundIsMadeAnewOnlyWhenItsColourChanges) {
    addFile(downloads, "a");
    Folder* backupCopy = makeBackup();
    testsupport::CaptureStdout capture;
    // A width of -1 makes every attempt to build the rectangle fail and print the error line, so
    // counting the lines counts the attempts: exactly one from the constructor.
    FileManager unbuildable(-1, PANEL_H);
    const std::string attempt = "Error while creating rectangle.";
    EXPECT_EQ(testsupport::countLines(capture.take(), attempt), 1);
    const struct {
        Folder* shown;
        bool rebuilt;
    } steps[] = {{downloads, false}, {documents, false}, {backupCopy, true}, {backupCopy, false}, {downloads, true}};
    for (const auto& step : steps) {
        testsupport::CaptureStdout displayed;
        unbuildable.display(step.shown);
        EXPECT_EQ(testsupport::countLines(displayed.take(), attempt), step.rebuilt ? 1 : 0) << step.shown->getName();
    }
}

namespace {

// How the menu is opened: a right click on row a; a right click on the bare background; a left
// click on row a, which selects it, then a right click on the background; or a right click on the
// background of a panel that shows no folder.
enum class Opened { ON_ROW, ON_BACKGROUND, LEFT_ON_ROW_THEN_BACKGROUND, ON_EMPTY_PANEL };

struct MenuCase {
    const char* what;
    bool readOnly;
    bool clipboardFull;
    Opened opened;
    std::vector<std::string> items;
};

}  // namespace

TEST_F(FileManagerTest, MenuItemsByDiskSelectionAndClipboard) {
    const std::string cut = "Vyjmout soubor";
    const std::string paste = "Vložit soubor";
    const std::string del = "Smazat soubor";
    const std::string copyItem = "Kopírovat soubor";
    // On a writable disk a row offers cut and delete, with paste between them while the clipboard
    // is full; its background offers only paste, and only while the clipboard is full, also when
    // no folder is shown. On the read-only disk a row offers only copy, and its background offers
    // nothing.
    const MenuCase cases[] = {
        {"row", false, false, Opened::ON_ROW, {cut, del}},
        {"row, full clipboard", false, true, Opened::ON_ROW, {cut, paste, del}},
        {"background", false, false, Opened::ON_BACKGROUND, {}},
        {"background, full clipboard", false, true, Opened::ON_BACKGROUND, {paste}},
        {"selected by a left click", false, false, Opened::LEFT_ON_ROW_THEN_BACKGROUND, {cut, del}},
        {"no folder shown, full clipboard", false, true, Opened::ON_EMPTY_PANEL, {paste}},
        {"read-only row", true, false, Opened::ON_ROW, {copyItem}},
        {"read-only row, full clipboard", true, true, Opened::ON_ROW, {copyItem}},
        {"read-only background", true, false, Opened::ON_BACKGROUND, {}},
        {"read-only background, full clipboard", true, true, Opened::ON_BACKGROUND, {}},
        {"read-only, selected by a left click", true, false, Opened::LEFT_ON_ROW_THEN_BACKGROUND, {copyItem}},
    };
    addFile(downloads, "a");
    addFile(downloads, "b");
    Folder* backupCopy = makeBackup();
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        Folder* shown = c.readOnly ? backupCopy : downloads;
        panel->display(shown);
        if (c.clipboardFull) {
            // The clipboard is filled with b, so that a stays free for the row cases and is never
            // the file on the clipboard.
            act("b", c.readOnly ? copyItem : cut);
        }
        switch (c.opened) {
        case Opened::ON_ROW:
            clickRow("a", true);
            break;
        case Opened::ON_BACKGROUND:
            rightClickBare();
            break;
        case Opened::LEFT_ON_ROW_THEN_BACKGROUND:
            clickRow("a", false);
            rightClickBare();
            break;
        case Opened::ON_EMPTY_PANEL:
            panel->clearView();
            rightClickBare();
            break;
        }
        EXPECT_EQ(menuLabels(), c.items);
        if (menuOf(panel) != nullptr) {
            // Closing the menu leaves nothing selected for the next case.
            closeMenu();
        }
        ASSERT_EQ(menuOf(panel), nullptr);
        // Empty the clipboard again: paste the cut file back where it lies, or paste the
        // copy and throw it away.
        if (c.clipboardFull) {
            // The cut b is pasted back into downloads, where it still lies; the copy cannot go
            // there, since downloads already holds a b, so it goes into documents.
            pasteInto(c.readOnly ? documents : downloads);
        }
        // The pasted copy is removed and deleted, so that the next read-only case's paste into
        // documents is not refused for the name.
        if (c.clipboardFull && c.readOnly) {
            File* copied = documents->getFile("b");
            ASSERT_NE(copied, nullptr);
            ASSERT_TRUE(documents->removeFile("b"));
            delete copied;
        }
    }
}

TEST_F(FileManagerTest, MenuOpensAtThePointerAsTheInputRoot) {
    addFile(downloads, "a");
    panel->display(downloads);
    Text* row = rowOf(panel, "a");
    ASSERT_NE(row, nullptr);
    // A point 5 pixels into row a and halfway down it, where the menu is expected to open.
    const int x = static_cast<int>(row->getCombinedPosition().getX()) + 5;
    const int y = static_cast<int>(row->getCombinedPosition().getY()) + row->getHeight() / 2;

    testsupport::CaptureStdout capture;
    testsupport::pushClick(x, y, true);
    frame();
    Group* menu = menuOf(panel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Engine::getInputRoot(), menu);
    EXPECT_DOUBLE_EQ(menu->getCombinedPosition().getX(), x);
    EXPECT_DOUBLE_EQ(menu->getCombinedPosition().getY(), y);

    auto parts = childrenOf(menu);
    // The menu is a background rectangle, then the two items stacked from y 0: the rectangle is as
    // wide as the wider item, as high as both together, and ignores event positions.
    ASSERT_EQ(parts.size(), 3u);
    auto back = dynamic_cast<Rectangle*>(parts[0]);
    auto first = dynamic_cast<Text*>(parts[1]);
    auto second = dynamic_cast<Text*>(parts[2]);
    ASSERT_TRUE(back && first && second);
    EXPECT_EQ(rgba(back->getColor()), "50,50,50,255");
    EXPECT_TRUE(back->getIgnoreEventPosition());
    EXPECT_EQ(back->getWidth(), std::max(first->getWidth(), second->getWidth()));
    EXPECT_EQ(back->getHeight(), first->getHeight() + second->getHeight());
    EXPECT_DOUBLE_EQ(first->getPosition().getY(), 0);
    EXPECT_DOUBLE_EQ(second->getPosition().getY(), first->getHeight());

    // A click far from the items, and the wheel, do nothing but the closing.
    testsupport::pushMotion(BARE_X, BARE_Y);
    testsupport::pushWheel(-1);
    frame();
    // While the menu is the input root the wheel did not scroll the list: no up arrow appeared.
    EXPECT_EQ(viewOf(panel).up, nullptr);
    closeMenu();
    EXPECT_EQ(menuOf(panel), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"a"});
    // The menu's opening and closing each print exactly one line about the input root, and nothing
    // else is printed.
    EXPECT_EQ(fixtures::outputLines(capture.take()),
              (std::vector<std::string>{setInputLine(menu), setInputLine(nullptr)}));
}

// A click that reaches the open menu through the whole scene, later in the frame that opened
// it, closes the menu and goes on to what lies beneath.
TEST_F(FileManagerTest, MenuBackgroundClosesTheMenuAndLetsTheClickThrough) {
    addFile(downloads, "a");
    addFile(downloads, "b");
    panel->display(downloads);
    std::vector<std::string> handed;
    panel->setOnClickFunc([&](File* f) { handed.push_back(f->getName()); });
    // The menu opens downwards from row b, so row a above it lies beside the items.
    pushClickOn(rowOf(panel, "b"), true);
    pushClickOn(rowOf(panel, "a"));
    frame();
    EXPECT_EQ(menuOf(panel), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(handed, std::vector<std::string>{"a"}) << "the row beneath the menu did not take the click";
    // The click that passed through the menu also selected row a.
    EXPECT_EQ(FileManagerInspector(panel).selected(), downloads->getFile("a"));
}

// No selection, an empty clipboard and the background clicked: no items, so no menu, no input root
// and no line printed.
TEST_F(FileManagerTest, NothingToOfferOpensNothingAndPrintsNothing) {
    addFile(downloads, "a");
    panel->display(downloads);
    testsupport::CaptureStdout capture;
    rightClickBare();
    EXPECT_EQ(menuOf(panel), nullptr);
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(capture.take(), "");
}

TEST_F(FileManagerTest, RightClickOnAnItemActsLikeALeftClick) {
    addFile(downloads, "a");
    panel->display(downloads);
    clickRow("a", true);
    Text* item = menuItem("Smazat soubor");
    ASSERT_NE(item, nullptr);
    // A right click on an item acts like a left one: the file a is deleted and the menu closes.
    pushClickOn(item, true);
    frame();
    EXPECT_EQ(downloads->getFile("a"), nullptr);
    EXPECT_EQ(menuOf(panel), nullptr);
}

TEST_F(FileManagerTest, CutAndPasteMovesTheFileAndEmptiesTheClipboard) {
    struct Case {
        const char* what;
        bool sameFolder;
        std::vector<std::string> reported;
    };
    // A paste reports the removal from the source folder and then the addition to the target, even
    // when both are the same folder.
    const Case cases[] = {
        {"into another folder", false, {"FILE_REMOVED Stažené a", "FILE_ADDED Dokumenty a"}},
        {"into the folder it came from", true, {"FILE_REMOVED Stažené a", "FILE_ADDED Stažené a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File* a = addFile(downloads, "a");
        panel->display(downloads);
        act("a", "Vyjmout soubor");
        // The cut row turns grey at once.
        EXPECT_EQ(rgba(rowOf(panel, "a")->getColor()), "150,150,150,255");
        Folder* target = c.sameFolder ? downloads : documents;
        pasteInto(target);
        EXPECT_EQ(changes, c.reported);
        // The same File object ends up in the target: a cut moves the file and makes no copy of
        // it.
        EXPECT_EQ(target->getFile("a"), a);
        EXPECT_EQ(c.sameFolder ? nullptr : downloads->getFile("a"), nullptr);
        rightClickBare();
        EXPECT_EQ(menuOf(panel), nullptr) << "the clipboard is empty";
        // The file is removed and deleted so that the next case can add a fresh a to downloads.
        ASSERT_TRUE(target->removeFile("a"));
        delete a;
    }
}

TEST_F(FileManagerTest, RefusedCutPastePutsTheFileBackAndKeepsTheClipboard) {
    File* a = addFile(downloads, "a");
    // documents already holds a file named a, so the paste there must be refused.
    File* clash = addFile(documents, "a");
    Folder* videos = new Folder("Videa");
    userDisk->getRootFolder()->addFolder(videos);
    panel->display(downloads);
    act("a", "Vyjmout soubor");

    pasteInto(documents);
    // The refused paste reports the file's removal from Stažené and its return there, and the file
    // in documents stays as it was.
    EXPECT_EQ(changes, (std::vector<std::string>{"FILE_REMOVED Stažené a", "FILE_ADDED Stažené a"}));
    EXPECT_EQ(downloads->getFile("a"), a);
    EXPECT_EQ(documents->getFile("a"), clash);

    // Still on the clipboard: another folder takes it.
    pasteInto(videos);
    EXPECT_EQ(videos->getFile("a"), a);
}

TEST_F(FileManagerTest, CopiedBackupFilePastesAsAnInfectedCopy) {
    virus = std::make_unique<Virus>();
    File* original = addFile(downloads, "a");
    original->setVirus(virus.get());
    Folder* backupCopy = makeBackup();
    File* stored = backupCopy->getFile("a");
    ASSERT_NE(stored, nullptr);

    panel->display(backupCopy);
    // Copy is the only item a read-only disk offers for a row.
    act("a", "Kopírovat soubor");
    // A copy does not rebuild the list: the row turns grey at the next build.
    EXPECT_EQ(rgba(rowOf(panel, "a")->getColor()), "255,255,255,255");
    panel->display(backupCopy);
    EXPECT_EQ(rgba(rowOf(panel, "a")->getColor()), "150,150,150,255");

    // Refused where the name is taken; the clipboard stays.
    pasteInto(downloads);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(downloads->getFile("a"), original);

    pasteInto(documents);
    File* pasted = documents->getFile("a");
    ASSERT_NE(pasted, nullptr);
    // The paste makes a new file with the same data and the same virus, and the backup keeps its
    // own.
    EXPECT_NE(pasted, stored);
    EXPECT_EQ(pasted->getData(), stored->getData());
    EXPECT_EQ(pasted->getVirusState().virus, virus.get());
    EXPECT_EQ(backupCopy->getFile("a"), stored);
    rightClickBare();
    // One copy allows one paste: afterwards the clipboard is empty, so the background offers no
    // menu.
    EXPECT_EQ(menuOf(panel), nullptr) << "a second paste needs a second copy";
}

TEST_F(FileManagerTest, PasteLeadingNowhereChangesNothing) {
    struct Case {
        const char* what;
        bool renameFolder;  // else the file is erased
    };
    // Each case gets a holder folder named after it, so the two cases' folders never clash.
    const Case cases[] = {{"file erased", false}, {"folder renamed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder* holder = new Folder(std::string("h") + c.what);
        userDisk->getRootFolder()->addFolder(holder);
        addFile(holder, "a");
        panel->display(holder);
        act("a", "Vyjmout soubor");
        if (c.renameFolder) {
            holder->setName(std::string("renamed ") + c.what);
        } else {
            File* a = holder->getFile("a");
            ASSERT_TRUE(holder->removeFile("a"));
            delete a;
        }
        pasteInto(documents);
        // Nothing is reported, and the file is not found at the cut-from place, so documents gets
        // nothing.
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(documents->getFile("a"), nullptr);
        // The clipboard keeps its address, so the item is still offered.
        rightClickBare();
        EXPECT_EQ(menuLabels(), std::vector<std::string>{"Vložit soubor"});
        closeMenu();
    }
}

TEST_F(FileManagerTest, DeletingTheClipboardsFileEmptiesTheClipboard) {
    File* b = addFile(downloads, "b");
    addFile(downloads, "c");
    addFile(downloads, "d");
    panel->display(downloads);
    act("b", "Vyjmout soubor");

    // Another file: the clipboard stays.
    act("c", "Smazat soubor");
    // Deleting a file other than the cut one leaves b on the clipboard and in its folder.
    EXPECT_EQ(downloads->getFile("c"), nullptr);
    EXPECT_EQ(downloads->getFile("b"), b);
    rightClickBare();
    EXPECT_EQ(menuLabels(), std::vector<std::string>{"Vložit soubor"});
    closeMenu();

    panel->display(downloads);
    changes.clear();
    act("b", "Smazat soubor");
    // Deleting the file on the clipboard reports one removal, and the clipboard is empty
    // afterwards.
    EXPECT_EQ(changes, std::vector<std::string>{"FILE_REMOVED Stažené b"});
    EXPECT_EQ(downloads->getFile("b"), nullptr);
    rightClickBare();
    EXPECT_EQ(menuOf(panel), nullptr) << "the clipboard is empty";
}

TEST_F(FileManagerTest, PasteIntoAPanelWhoseFolderWasDeletedChangesNothing) {
    File* a = addFile(downloads, "a");
    panel->display(downloads);
    act("a", "Vyjmout soubor");
    Folder* doomed = new Folder("Smlouvy");
    documents->addFolder(doomed);
    // The panel is made to show the folder that is removed and deleted just below, which must
    // leave it showing no folder.
    panel->display(doomed);
    ASSERT_TRUE(documents->removeFolder("Smlouvy"));
    delete doomed;
    ASSERT_EQ(panel->getFolder(), nullptr);

    changes.clear();
    rightClickBare();
    // With no folder shown, the background still offers paste for the full clipboard, but choosing
    // it changes nothing and only closes the menu.
    ASSERT_EQ(menuLabels(), std::vector<std::string>{"Vložit soubor"});
    choose("Vložit soubor");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(downloads->getFile("a"), a);
    EXPECT_EQ(menuOf(panel), nullptr);
    // The clipboard keeps the file: the next folder shown can take it.
    panel->display(documents);
    rightClickBare();
    choose("Vložit soubor");
    EXPECT_EQ(documents->getFile("a"), a);
}

TEST_F(FileManagerTest, RebuildWhileTheMenuIsOpenLeavesItsItemsInert) {
    addFile(downloads, "a");
    panel->display(downloads);
    clickRow("a", true);
    // A download arriving on the disk on screen rebuilds the list.
    addFile(downloads, "z");
    // The menu survives the rebuild with the same labels, but its delete no longer reaches a: the
    // items belong to the build in which the menu was opened.
    panel->display(downloads);
    EXPECT_EQ(menuLabels(), (std::vector<std::string>{"Vyjmout soubor", "Smazat soubor"}));
    choose("Smazat soubor");
    EXPECT_NE(downloads->getFile("a"), nullptr);
    EXPECT_EQ(menuOf(panel), nullptr);
}

TEST_F(FileManagerTest, PasteThatFillsTheDiskCountsAsTaken) {
    struct Case {
        const char* what;
        bool copyMode;
    };
    // In both cases a paste whose addition fills the disk reports the addition with "full", leaves
    // the file out of the target and empties the clipboard.
    const Case cases[] = {{"copy from a backup", true}, {"cut from a compressed folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A disk with room for the file once, and only while it lies compressed.
        File* a = fixtures::namedFile("a");
        const std::int64_t real = a->getRealSize();
        // With the copy, downloads already holds a's real size with one byte to spare, and a
        // second copy needs the real size again; with the cut, a leaves Archiv and then needs its
        // real size, the whole disk, in the uncompressed target. Assigning the pointer replaces
        // the fixture's earlier disk.
        userDisk = std::make_unique<Disk>(c.copyMode ? real + 1 : real, "Uživatel", false);
        downloads = new Folder("Stažené");
        documents = new Folder("Dokumenty");
        userDisk->getRootFolder()->addFolder(downloads);
        userDisk->getRootFolder()->addFolder(documents);
        listen(*userDisk);
        Folder* source = downloads;
        Folder* target = documents;
        if (!c.copyMode) {
            source = new Folder("Archiv");
            userDisk->getRootFolder()->addFolder(source);
            source->setCompressed(true);
            target = downloads;
        }
        ASSERT_TRUE(source->addFile(a));
        ASSERT_NE(a->getFolder(), nullptr);
        if (c.copyMode) {
            // The backup is made after a lies in downloads, so the copy on the read-only disk is
            // the one put on the clipboard.
            source = makeBackup();
            panel->display(source);
            act("a", "Kopírovat soubor");
        } else {
            ASSERT_LT(a->getSize(), real) << "the seed should give a file that shrinks";
            panel->display(source);
            act("a", "Vyjmout soubor");
        }
        pasteInto(target);
        const std::string at = target->getName();
        std::vector<std::string> expected;
        // Only the cut removes the file from Archiv first, so only its log starts with that
        // removal.
        if (!c.copyMode) {
            expected.push_back("FILE_REMOVED Archiv a");
        }
        expected.push_back("FILE_REMOVED " + at + " a");
        expected.push_back("FILE_ADDED " + at + " a full");
        EXPECT_EQ(changes, expected);
        EXPECT_EQ(target->getFile("a"), nullptr);
        rightClickBare();
        EXPECT_EQ(menuOf(panel), nullptr) << "the clipboard is empty";
        // Leaves the panel showing no folder of this disk before the next case replaces the disk.
        panel->clearView();
    }
}

// The rows hold their files without owning them: a file deleted by an earlier event of the
// same frame, before the game rebuilds the list, must not be reached through its row.
TEST_F(FileManagerTest, RowOfAFileDeletedEarlierInTheFrameDoesNothing) {
    const bool rightButton[] = {false, true};
    for (bool right : rightButton) {
        SCOPED_TRACE(right ? "right button" : "left button");
        addFile(downloads, "a");
        addFile(downloads, "b");
        panel->display(downloads);
        std::vector<std::string> handed;
        // The lambda reads each handed file's name at once, so a file handed after its deletion
        // would be touched here.
        panel->setOnClickFunc([&](File* f) { handed.push_back(f->getName()); });

        Text* row = rowOf(panel, "a");
        ASSERT_NE(row, nullptr);
        // One frame: delete the row's file through the menu, then click the same row again.
        pushDeleteThroughMenu(row);
        pushClickOn(row, right);
        frame();

        EXPECT_EQ(downloads->getFile("a"), nullptr);
        EXPECT_TRUE(handed.empty());
        EXPECT_EQ(menuOf(panel), nullptr);
        // The game's rebuild brings the rows back to life.
        panel->display(downloads);
        clickRow("b", false);
        EXPECT_EQ(handed, std::vector<std::string>{"b"});
        // b is removed and deleted so that the second pass can add a and b afresh.
        File* b = downloads->getFile("b");
        ASSERT_TRUE(downloads->removeFile("b"));
        delete b;
    }
}

TEST_F(FileManagerTest, RemovingTheShownFolderEmptiesThePanel) {
    Folder* inner = new Folder("Vnitřní");
    documents->addFolder(inner);
    addFile(inner, "a");
    addFile(downloads, "b");
    struct Case {
        const char* what;
        Folder* shown;
        bool emptied;
    };
    // Removing a folder that does not hold the shown one leaves the panel as it was; removing
    // documents, which holds inner, must empty the panel.
    const Case cases[] = {{"another folder", downloads, false}, {"a folder holding it", inner, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->display(c.shown);
        clickRow(c.shown == inner ? "a" : "b", false);
        if (c.shown == inner) {
            // The removed documents is deleted at once and the field set to null, so nothing later
            // in the test reaches it.
            ASSERT_TRUE(userDisk->getRootFolder()->removeFolder("Dokumenty"));
            delete documents;
            documents = nullptr;
        } else {
            Folder* other = new Folder("Jiná");
            userDisk->getRootFolder()->addFolder(other);
            ASSERT_TRUE(userDisk->getRootFolder()->removeFolder("Jiná"));
            delete other;
        }
        EXPECT_EQ(panel->getFolder() == nullptr, c.emptied);
        rightClickBare();
        EXPECT_EQ(menuOf(panel) != nullptr, !c.emptied) << "the selection goes with the folder";
        if (menuOf(panel) != nullptr) {
            closeMenu();
        }
        // The wheel rebuilds whatever the panel still shows, which must be alive.
        wheel(1);
        EXPECT_EQ(viewOf(panel).rows.empty(), c.emptied);
    }
}
