#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disk.h"
#include "diskFixtures.h"
#include "engine.h"
#include "file.h"
#include "fileManager.h"
#include "filePanelView.h"
#include "folder.h"
#include "image.h"
#include "permissionSelector.h"
#include "testSupport.h"
#include "text.h"

using namespace filepanel;

namespace {

const std::int64_t TERABYTE = 1000000000000LL;
// Where the game puts the two in the 1280 x 720 window.
const int PANEL_X = 640;
const int EDITOR_X = 340;
const int EDITOR_Y = 168;
// A point of the panel's bare background, right of the editor and below the rows.
const int BARE_X = 1200;
const int BARE_Y = 600;

struct Parts {
    Image* table;
    std::vector<Image*> arrows;
    Image* ok;
    std::vector<Text*> digits;
};

Parts partsOf(PermissionSelector* editor) {
    auto kids = childrenOf(editor);
    Parts parts{nullptr, {}, nullptr, {}};
    if (kids.size() != 11) {
        ADD_FAILURE() << "the editor has " << kids.size() << " children";
        return parts;
    }
    parts.table = dynamic_cast<Image*>(kids[0]);
    for (int i = 1; i <= 6; ++i) {
        parts.arrows.push_back(dynamic_cast<Image*>(kids[i]));
    }
    parts.ok = dynamic_cast<Image*>(kids[7]);
    for (int i = 8; i <= 10; ++i) {
        parts.digits.push_back(dynamic_cast<Text*>(kids[i]));
    }
    return parts;
}

std::string digitsOf(PermissionSelector* editor) {
    std::string shown;
    for (Text* t : partsOf(editor).digits) {
        shown += t->getText();
    }
    return shown;
}

// The middle of a drawable in window coordinates.
template <class T>
void pushClickMiddle(const T* drawable, bool right = false) {
    const Vec2 p = drawable->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(p.getX()) + drawable->getWidth() / 2,
                           static_cast<int>(p.getY()) + drawable->getHeight() / 2, right);
}

// The editor over the file panel as the game lays them out and wires them: a left click on a
// user-disk row opens the file, OK hides the editor and shows the file's folder again.
class PermissionSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        Image::freeCache();
        Engine::seedRandom(5);
        disk = std::make_unique<Disk>(TERABYTE, "Uživatel", false);
        downloads = new Folder("Stažené");
        disk->getRootFolder()->addFolder(downloads);
        disk->setOnChange([this](DiskChange c) {
            changes.push_back(fixtures::describe(c));
            panel->diskChanged(c);
        });

        panel = new FileManager(640, 620);
        panel->setPosition(Vec2(PANEL_X, 0));
        Engine::addObject(panel);
        panel->setOnClickFunc([this](File* f) {
            opened.push_back(f->getName());
            editor->setVisible(true);
            editor->openFile(f);
        });

        editor = new PermissionSelector();
        editor->setPosition(Vec2(EDITOR_X, EDITOR_Y));
        editor->setVisible(false);
        Engine::addObject(editor);
        editor->setOnClickFunc([this](File* f) {
            confirmed.push_back(f->getName() + " " + std::to_string(f->getPermissions()));
            editor->setVisible(false);
            panel->display(f->getFolder());
        });
    }

    void TearDown() override {
        Engine::getRoot()->removeChild(panel);
        Engine::getRoot()->removeChild(editor);
        delete editor;
        delete panel;
        disk.reset();
    }

    File* addFile(const std::string& name, int permissions) {
        File* f = fixtures::namedFile(name);
        f->setPermissions(permissions);
        EXPECT_TRUE(downloads->addFile(f));
        return f;
    }

    // Fills the list and opens the editor on a file by a left click on its row.
    File* fillAndOpen(int files, const std::string& name) {
        for (int i = 0; i < files; ++i) {
            addFile("f" + std::to_string(100 + i), 700 + i % 8);
        }
        panel->display(downloads);
        Text* row = rowOf(panel, name);
        EXPECT_NE(row, nullptr) << name;
        if (row != nullptr) {
            pushClickOn(row);
            frame();
        }
        return downloads->getFile(name);
    }

    // The row whose text band holds window row y, or null.
    Text* rowAt(int y) {
        for (const auto& row : viewOf(panel).rows) {
            const double top = row.text->getCombinedPosition().getY();
            if (top <= y && y <= top + row.text->getHeight()) {
                return row.text;
            }
        }
        return nullptr;
    }

    // A window row from top to bottom that lies well inside a row's text, or -1.
    int rowYWithin(double top, double bottom) {
        for (int y = static_cast<int>(top) + 1; y + 1 < bottom; ++y) {
            if (rowAt(y - 1) != nullptr && rowAt(y - 1) == rowAt(y + 1)) {
                return y;
            }
        }
        return -1;
    }

    // Picks an item of the panel's open menu.
    void choose(const std::string& label) {
        Group* menu = menuOf(panel);
        ASSERT_NE(menu, nullptr) << label;
        for (Object* o : childrenOf(menu)) {
            if (auto* item = dynamic_cast<Text*>(o); item != nullptr && item->getText() == label) {
                pushClickOn(item);
                frame();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << label;
    }

    void frame() { Engine::runFrame(); }

    testsupport::HeadlessEngine engine;
    std::unique_ptr<Disk> disk;
    Folder* downloads = nullptr;
    FileManager* panel = nullptr;
    PermissionSelector* editor = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> opened;
    std::vector<std::string> confirmed;
};

}  // namespace

TEST_F(PermissionSelectorTest, PartsLieWhereTheTableNeedsThem) {
    Parts parts = partsOf(editor);
    ASSERT_TRUE(parts.table && parts.ok);
    EXPECT_EQ(parts.table->getFilename(), "res/permissionTable.png");
    EXPECT_EQ(parts.ok->getFilename(), "res/permissionButtonOK.png");
    const double arrowAt[6][2] = {{75, 30}, {205, 30}, {340, 30}, {75, 290}, {205, 290}, {340, 290}};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(parts.arrows[i], nullptr);
        EXPECT_EQ(parts.arrows[i]->getFilename(),
                  i < 3 ? "res/permissionButtonUp.png" : "res/permissionButtonDown.png");
        EXPECT_DOUBLE_EQ(parts.arrows[i]->getPosition().getX(), arrowAt[i][0]);
        EXPECT_DOUBLE_EQ(parts.arrows[i]->getPosition().getY(), arrowAt[i][1]);
    }
    EXPECT_DOUBLE_EQ(parts.ok->getPosition().getX(), 475);
    EXPECT_DOUBLE_EQ(parts.ok->getPosition().getY(), 165);
    const double digitX[3] = {105, 238, 370};
    for (int d = 0; d < 3; ++d) {
        ASSERT_NE(parts.digits[d], nullptr);
        EXPECT_EQ(parts.digits[d]->getText(), "0");
        EXPECT_EQ(parts.digits[d]->getColor().getA(), 255);
        EXPECT_EQ(parts.digits[d]->getColor().getR(), 0);
        EXPECT_DOUBLE_EQ(parts.digits[d]->getPosition().getX(), digitX[d]);
        EXPECT_DOUBLE_EQ(parts.digits[d]->getPosition().getY(), 125);
    }
    EXPECT_DOUBLE_EQ(parts.table->getCombinedPosition().getX(), EDITOR_X);
    EXPECT_DOUBLE_EQ(parts.table->getCombinedPosition().getY(), EDITOR_Y);
}

TEST_F(PermissionSelectorTest, StepsWrapWithinZeroToSeven) {
    struct Case {
        int permissions;
        int pos;
        bool increase;
        const char* shown;
    };
    const Case cases[] = {
        {644, 0, true, "744"},  {744, 0, true, "044"},  {644, 3, false, "544"}, {44, 3, false, "744"},
        {644, 1, true, "654"},  {644, 4, false, "634"}, {677, 2, true, "670"},  {670, 5, false, "677"},
        {644, 7, true, "654"},  {644, -1, true, "645"}, {644, -3, true, "744"},
    };
    for (const Case& c : cases) {
        File f;
        f.setPermissions(c.permissions);
        editor->openFile(&f);
        editor->changeValue(c.pos, c.increase);
        EXPECT_EQ(digitsOf(editor), c.shown) << c.permissions << " pos " << c.pos;
        editor->openFile(nullptr);
    }
}

TEST_F(PermissionSelectorTest, OkWritesTheDigitsAndHandsTheFileOn) {
    File* f = fillAndOpen(3, "f101");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(opened, std::vector<std::string>{"f101"});
    EXPECT_EQ(digitsOf(editor), "701");

    // Unchanged digits are still written and reported.
    changes.clear();
    pushClickMiddle(partsOf(editor).ok);
    frame();
    EXPECT_EQ(changes, std::vector<std::string>{"FILE_MODIFIED Stažené f101"});
    EXPECT_EQ(confirmed, std::vector<std::string>{"f101 701"});
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(PermissionSelectorTest, ThreeStepsUpTurnSixIntoOne) {
    File* f = addFile("report.txt", 644);
    panel->display(downloads);
    pushClickOn(rowOf(panel, "report.txt"));
    frame();
    ASSERT_EQ(digitsOf(editor), "644");
    Image* up = partsOf(editor).arrows[0];
    // The first up arrow lies left of the panel, over nothing else.
    ASSERT_LT(up->getCombinedPosition().getX() + up->getWidth(), PANEL_X);
    for (int i = 0; i < 3; ++i) {
        pushClickMiddle(up);
        frame();
    }
    EXPECT_EQ(digitsOf(editor), "144");
    EXPECT_EQ(f->getPermissions(), 644) << "only OK writes";
    pushClickMiddle(partsOf(editor).ok);
    frame();
    EXPECT_EQ(f->getPermissions(), 144);
    EXPECT_EQ(confirmed, std::vector<std::string>{"report.txt 144"});
}

// Every click on the editor but OK travels on to the panel beneath it.
TEST_F(PermissionSelectorTest, ClicksBesideOkReachThePanelBeneath) {
    fillAndOpen(18, "f100");
    ASSERT_EQ(digitsOf(editor), "700");
    Parts parts = partsOf(editor);

    // An up arrow over a row: the digit steps, then the row's file is opened in its place.
    Image* arrow = parts.arrows[2];
    const int arrowX = static_cast<int>(arrow->getCombinedPosition().getX()) + arrow->getWidth() / 2;
    ASSERT_GT(arrowX, PANEL_X + 60);
    const double arrowTop = arrow->getCombinedPosition().getY();
    const int y = rowYWithin(arrowTop, arrowTop + arrow->getHeight());
    ASSERT_GE(y, 0);
    const std::string name = rowAt(y)->getText().substr(0, 4);
    opened.clear();
    testsupport::pushClick(arrowX, y);
    frame();
    EXPECT_EQ(opened, std::vector<std::string>{name});
    EXPECT_EQ(digitsOf(editor), std::to_string(downloads->getFile(name)->getPermissions()));

    // OK over a row takes the click alone.
    opened.clear();
    confirmed.clear();
    const double okTop = parts.ok->getCombinedPosition().getY();
    const int okY = rowYWithin(okTop, okTop + parts.ok->getHeight());
    ASSERT_GE(okY, 0);
    testsupport::pushClick(static_cast<int>(parts.ok->getCombinedPosition().getX()) + 10, okY);
    frame();
    EXPECT_EQ(confirmed.size(), 1u);
    EXPECT_TRUE(opened.empty());

    // The bare table over a row: a right click opens the panel's menu for that row's file.
    editor->setVisible(true);
    const int tableX = static_cast<int>(parts.table->getCombinedPosition().getX()) + parts.table->getWidth() - 20;
    const int tableY = rowYWithin(okTop + parts.ok->getHeight() + 5, parts.arrows[5]->getCombinedPosition().getY());
    ASSERT_GE(tableY, 0);
    testsupport::pushClick(tableX, tableY, true);
    frame();
    ASSERT_NE(menuOf(panel), nullptr);
    EXPECT_EQ(childrenOf(menuOf(panel)).size(), 3u) << "cut and delete for the selected row";
}

TEST_F(PermissionSelectorTest, ArrowOverTheBareBackgroundOnlySteps) {
    fillAndOpen(1, "f100");
    ASSERT_EQ(digitsOf(editor), "700");
    Image* arrow = partsOf(editor).arrows[5];
    ASSERT_GT(arrow->getCombinedPosition().getX(), PANEL_X);
    opened.clear();
    pushClickMiddle(arrow);
    frame();
    EXPECT_EQ(digitsOf(editor), "707");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(menuOf(panel), nullptr);
}

TEST_F(PermissionSelectorTest, OkBeforeAnyFileTakesTheClickAndDoesNothing) {
    fillAndOpen(18, "f100");
    // A fresh editor in the same place, never given a file.
    PermissionSelector fresh;
    fresh.setPosition(Vec2(EDITOR_X, EDITOR_Y));
    int handed = 0;
    fresh.setOnClickFunc([&](File*) { handed += 1; });
    Engine::addObject(&fresh);
    opened.clear();
    pushClickMiddle(partsOf(&fresh).ok);
    frame();
    Engine::getRoot()->removeChild(&fresh);
    EXPECT_EQ(handed, 0);
    EXPECT_TRUE(opened.empty());
}

// Told to show no file, the editor lets go of the one it showed, digits stepped or not.
TEST_F(PermissionSelectorTest, OkAfterBeingToldToShowNoFileWritesNothing) {
    File* f = fillAndOpen(1, "f100");
    ASSERT_EQ(editor->getFile(), f);
    pushClickMiddle(partsOf(editor).arrows[5]);
    frame();
    ASSERT_EQ(digitsOf(editor), "707");

    editor->openFile(nullptr);
    EXPECT_EQ(editor->getFile(), nullptr);
    changes.clear();
    pushClickMiddle(partsOf(editor).ok);
    frame();
    EXPECT_EQ(f->getPermissions(), 700);
    EXPECT_TRUE(changes.empty()) << changes.front();
    EXPECT_TRUE(confirmed.empty());
}

// A copy of a file lives on its own: the editor follows the file it was opened on, a backup's
// copy or the file that copy was made from, whichever goes first, and lets go of it only when
// that one is destroyed. The source was opened once before the backup, as a player would.
TEST_F(PermissionSelectorTest, EditorOnABackupCopyOrItsSourceFollowsThatFileAlone) {
    struct Case {
        const char* what;
        bool editsTheCopy;
    };
    const Case cases[] = {{"on the copy, the source destroyed first", true},
                          {"on the source, the copy destroyed first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File* source = fillAndOpen(1, "f100");
        ASSERT_EQ(editor->getFile(), source);
        // Writable, so that the test can take the backup away again.
        Disk backups(TERABYTE, "Zálohy", false);
        ASSERT_TRUE(disk->backup(&backups));
        std::vector<File*> copies;
        backups.getRootFolder()->getAllFilesRecursively(copies);
        ASSERT_EQ(copies.size(), 1u);
        File* copy = copies[0];
        const std::function<void()> destroySource = [&] {
            ASSERT_TRUE(downloads->removeFile("f100"));
            delete source;
        };
        const std::function<void()> destroyCopy = [&] {
            Folder* backup = *backups.getRootFolder()->getFolders().begin();
            ASSERT_TRUE(backups.getRootFolder()->removeFolder(backup->getName()));
            delete backup;
        };
        File* edited = c.editsTheCopy ? copy : source;
        const std::function<void()>& destroyOther = c.editsTheCopy ? destroySource : destroyCopy;
        const std::function<void()>& destroyEdited = c.editsTheCopy ? destroyCopy : destroySource;

        editor->openFile(edited);
        ASSERT_EQ(editor->getFile(), edited);
        destroyOther();
        EXPECT_EQ(editor->getFile(), edited);
        destroyEdited();
        EXPECT_EQ(editor->getFile(), nullptr);
        editor->setVisible(false);
    }
}

// The editor holds its file without owning it; once the file has been destroyed, OK must not
// write to it or hand it on.
TEST_F(PermissionSelectorTest, OkAfterTheFileWasDeletedDoesNothing) {
    struct Case {
        const char* what;
        int how;
    };
    const Case cases[] = {{"erased between frames", 0}, {"deleted from the panel in the same frame", 1},
                          {"its folder deleted", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder* holder = new Folder("Dokumenty");
        disk->getRootFolder()->addFolder(holder);
        File* victim = fixtures::namedFile("obet.txt");
        ASSERT_TRUE(holder->addFile(victim));
        panel->display(holder);
        pushClickOn(rowOf(panel, "obet.txt"));
        frame();
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(editor->getFile(), victim);
        confirmed.clear();
        Image* ok = partsOf(editor).ok;
        if (c.how == 0) {
            ASSERT_TRUE(holder->removeFile("obet.txt"));
            delete victim;
            pushClickMiddle(ok);
        } else if (c.how == 1) {
            pushDeleteThroughMenu(rowOf(panel, "obet.txt"));
            pushClickMiddle(ok);
        } else {
            ASSERT_TRUE(disk->getRootFolder()->removeFolder("Dokumenty"));
            delete holder;
            holder = nullptr;
            pushClickMiddle(ok);
        }
        frame();
        EXPECT_EQ(editor->getFile(), nullptr);
        EXPECT_TRUE(confirmed.empty());
        if (holder != nullptr) {
            EXPECT_EQ(holder->getFile("obet.txt"), nullptr);
            ASSERT_TRUE(disk->getRootFolder()->removeFolder("Dokumenty"));
            delete holder;
        }
        editor->setVisible(false);
    }
}

// A file moved while it is being edited is still the edited file: the stepped digits stay, and
// OK writes them to the file in the folder it lies in now.
TEST_F(PermissionSelectorTest, OkAfterTheFileWasMovedWritesItWhereItLiesNow) {
    struct Case {
        const char* what;
        bool sameFolder;
    };
    const Case cases[] = {{"cut and pasted into another folder", false}, {"cut and pasted back into its folder", true}};
    Folder* documents = new Folder("Dokumenty");
    disk->getRootFolder()->addFolder(documents);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        File* moved = fillAndOpen(1, "f100");
        ASSERT_NE(moved, nullptr);
        ASSERT_EQ(digitsOf(editor), "700");
        pushClickMiddle(partsOf(editor).arrows[5]);
        frame();
        ASSERT_EQ(digitsOf(editor), "707");

        // The menu of the row, at a spot of the row beside the editor.
        Text* row = rowOf(panel, "f100");
        ASSERT_NE(row, nullptr);
        const Vec2 at = row->getCombinedPosition();
        const int x = static_cast<int>(partsOf(editor).table->getCombinedPosition().getX()) +
                      partsOf(editor).table->getWidth() + 20;
        ASSERT_LT(x, at.getX() + row->getWidth());
        testsupport::pushClick(x, static_cast<int>(at.getY()) + row->getHeight() / 2, true);
        frame();
        choose("Vyjmout soubor");
        Folder* target = c.sameFolder ? downloads : documents;
        panel->display(target);
        testsupport::pushClick(BARE_X, BARE_Y, true);
        frame();
        choose("Vložit soubor");
        ASSERT_EQ(target->getFile("f100"), moved);

        EXPECT_EQ(editor->getFile(), moved);
        EXPECT_EQ(digitsOf(editor), "707") << "the move threw the stepped digits away";
        changes.clear();
        confirmed.clear();
        pushClickMiddle(partsOf(editor).ok);
        frame();
        EXPECT_EQ(moved->getPermissions(), 707);
        EXPECT_EQ(changes, std::vector<std::string>{"FILE_MODIFIED " + target->getName() + " f100"});
        EXPECT_EQ(confirmed, std::vector<std::string>{"f100 707"});
        EXPECT_EQ(panel->getFolder(), target);

        ASSERT_TRUE(target->removeFile("f100"));
        delete moved;
    }
}
