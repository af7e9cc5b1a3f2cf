#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "antivirusManager.h"
#include "binfiles.h"
#include "disk.h"
#include "diskFixtures.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "fileManager.h"
#include "fileManagerInspector.h"
#include "filePanelView.h"
#include "firewallManager.h"
#include "folder.h"
#include "folderManager.h"
#include "game.h"
#include "gameInspector.h"
#include "image.h"
#include "inputDialog.h"
#include "messageWindow.h"
#include "movingTextManager.h"
#include "permissionSelector.h"
#include "rectangle.h"
#include "taskManager.h"
#include "taskManagerInspector.h"
#include "testSupport.h"
#include "text.h"
#include "utils.h"
#include "virus.h"
#include "window.h"

using testsupport::childrenOf;

namespace {

const std::int64_t TERABYTE = 1000000000000LL;
const char* const WELCOME_OPTION = "Jasně, jde se na to!";
const char* const RESULT_OPTION = "Rozumím.";
const char* const GAME_OVER_OPTION = "Ne, už to skončilo?!";
const char* const GAME_OVER_TEXT =
    "Konec hry! Tvůj uživatelský disk byl úplně zaplněn. Výsledné skóre bude uloženo.";
const char* const BACKUP_DONE_TEXT =
    "Všechny soubory byly zálohovány. Zálohy můžeš procházet stisknutím tlačítka 'Procházet zálohy'.";
const char* const BACKUP_REFUSED_TEXT =
    "Záloha nemohla být vytvořena, neboť není na disku dostatek volného místa.";
const char* const SCAN_WAIT_TEXT = "Prosím počkej, než se dokončí skenování...";

// The editor's children: the table, three raising and three lowering arrows, OK, three digits.
const int OWNER_UP = 1;
const int OTHERS_DOWN = 6;
const int OK_BUTTON = 7;

void collect(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    if (auto* group = dynamic_cast<Group*>(o)) {
        for (Object* child : childrenOf(group)) {
            collect(child, out);
        }
    }
}

// Every object of type T in the subtree, in drawing order (the last one lies on top).
template <class T>
std::vector<T*> allOf(Object* root) {
    std::vector<Object*> objects;
    collect(root, objects);
    std::vector<T*> found;
    for (Object* o : objects) {
        if (auto* t = dynamic_cast<T*>(o)) {
            found.push_back(t);
        }
    }
    return found;
}

// The topmost text of the subtree that reads exactly `label`, or null.
Text* textIn(Object* root, const std::string& label) {
    Text* found = nullptr;
    for (Text* t : allOf<Text>(root)) {
        if (t->getText() == label) {
            found = t;
        }
    }
    return found;
}

Image* imageIn(Object* root, const std::string& path) {
    for (Image* image : allOf<Image>(root)) {
        if (image->getFilename() == path) {
            return image;
        }
    }
    return nullptr;
}

// What a message window says; "" while it shows nothing.
std::string messageOf(MessageWindow* window) {
    if (window == nullptr) {
        return "";
    }
    auto texts = allOf<Text>(window);
    return texts.empty() ? "" : texts.front()->getText();
}

template <class T>
void pushClickMiddle(const T* drawable, bool right = false) {
    const Vec2 p = drawable->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(p.getX()) + drawable->getWidth() / 2,
                           static_cast<int>(p.getY()) + drawable->getHeight() / 2, right);
}

// A random download of the wanted type, at least minSize bytes, under a chosen name.
File* fileOf(File::Type type, const std::string& name, std::int64_t minSize = 0) {
    File* f = new File();
    while (f->getType() != type || f->getRealSize() < minSize) {
        delete f;
        f = new File();
    }
    f->setName(name);
    return f;
}

File* bigVideo(const std::string& name) { return fileOf(File::VIDEO, name, 900000000); }

int infectedFilesOn(const Folder* root) {
    std::vector<File*> files;
    root->getAllFilesRecursively(files);
    int infected = 0;
    for (const File* f : files) {
        infected += f->getVirusState().virus != nullptr ? 1 : 0;
    }
    return infected;
}

// Ends a main loop that would otherwise never stop, and remembers that it had to.
class Watchdog {
public:
    explicit Watchdog(Uint32 ms) : id(SDL_AddTimer(ms, &Watchdog::fire, this)) {}
    ~Watchdog() { SDL_RemoveTimer(id); }
    bool fired() const { return hit.load(); }

private:
    static Uint32 fire(Uint32, void* self) {
        static_cast<Watchdog*>(self)->hit = true;
        testsupport::pushQuit();
        return 0;
    }

    std::atomic<bool> hit{false};
    SDL_TimerID id;
};

// Counts the frames of the main loop and presses Escape during the second one.
class EscapeInSecondFrame : public Object {
public:
    EscapeInSecondFrame() : Object("probe") {}
    void update() override {
        if (++frames == 2) {
            testsupport::pushKey(SDL_SCANCODE_ESCAPE);
        }
    }
    int frames = 0;
};

// One game at 1280 x 720 in the scene root, as the program runs it, in a scratch working
// directory for settings.txt and results.bin. Frames run one at a time with a chosen delta.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        Image::freeCache();
        Engine::seedRandom(11);
        game = new Game();
        Engine::addObject(game);
        inspect = std::make_unique<GameInspector>(game);
    }

    void TearDown() override { destroyGame(); }

    // As the program ends it: out of the scene root, then deleted, outside every frame.
    void destroyGame() {
        if (game == nullptr) {
            return;
        }
        Engine::getRoot()->removeChild(game);
        delete game;
        game = nullptr;
    }

    void frame(double delta = 0.0) {
        EngineInspector::setDelta(delta);
        Engine::runFrame();
    }

    template <class T>
    void clickOn(const T* drawable, bool right = false) {
        if (drawable == nullptr) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        pushClickMiddle(drawable, right);
        frame();
    }

    void clickText(Object* within, const std::string& label, bool right = false) {
        Text* t = textIn(within, label);
        ASSERT_NE(t, nullptr) << "no text '" << label << "'";
        clickOn(t, right);
    }

    void startPlaying() {
        clickText(inspect->welcomeMessage(), WELCOME_OPTION);
        ASSERT_TRUE(inspect->isRunning());
    }

    Folder* userRoot() const { return inspect->userDisk()->getRootFolder(); }
    Folder* userFolder(const std::string& name) const { return userRoot()->getFolder(name); }
    Folder* backupRoot() const { return inspect->backupDisk()->getRootFolder(); }

    MessageWindow* lastRaised() const {
        const auto& windows = inspect->raisedWindows();
        return windows.empty() ? nullptr : windows.back();
    }

    // An infected file in the folder whose virus the task manager owns, as an infected download's
    // is; the virus is held far from its next harm, so its countdown shows whether it ran.
    Virus* plantVirus(Folder* folder, const std::string& name) {
        File* f = fixtures::namedFile(name);
        EXPECT_TRUE(folder->addFile(f));
        auto* virus = new Virus();
        virus->type = Virus::MODIFYING;
        virus->nextHarm = 1000.0;
        f->setVirus(virus);
        inspect->taskManager()->getViruses().push_back(virus);
        return virus;
    }

    // Adds copies of the model to the folder while one more still leaves room, so the next
    // copy fills the disk. Returns how many were added.
    int fillAlmost(Folder* folder, const File& model) {
        const Disk* disk = folder->getDisk();
        int copies = 0;
        while (disk->getRootFolder()->getSize() + model.getRealSize() < disk->getCapacity()) {
            File* copy = new File(model);
            copy->setName("kopie " + std::to_string(copies) + ".avi");
            EXPECT_TRUE(folder->addFile(copy));
            ++copies;
        }
        return copies;
    }

    // The addition that fills the disk: the disk takes the copy out again and nobody holds it.
    void addFillingCopy(Folder* folder, const File& model, const std::string& name) {
        File* last = new File(model);
        last->setName(name);
        EXPECT_TRUE(folder->addFile(last));
        EXPECT_EQ(last->getFolder(), nullptr) << "the filling copy stayed on the disk";
        delete last;
    }

    // Fills the user disk through "Videa" until an addition fills it.
    void fillUserDisk() {
        std::unique_ptr<File> model(bigVideo("film.avi"));
        fillAlmost(userFolder("Videa"), *model);
        addFillingCopy(userFolder("Videa"), *model, "poslední kopie.avi");
    }

    // Shows the backup disk, opens the first backup and shows its copy of the named folder.
    void showBackupCopyOf(const std::string& folderName) {
        clickOn(inspect->backupDiskButton());
        frame();
        // The backup folder starts collapsed; its icon opens it.
        clickOn(imageIn(inspect->folderManager(), "res/folder.png"));
        frame();
        clickText(inspect->folderManager(), folderName);
        ASSERT_NE(inspect->fileManager()->getFolder(), nullptr);
        ASSERT_EQ(inspect->fileManager()->getFolder()->getName(), folderName);
        ASSERT_TRUE(inspect->fileManager()->getFolder()->getDisk()->isReadOnly());
    }

    // Goes back to the user disk, opens its folder of that name and pastes the clipboard's file
    // there through the menu of the bare list.
    void pasteInto(const std::string& folderName) {
        clickOn(inspect->userDiskButton());
        frame();
        clickText(inspect->folderManager(), folderName);
        testsupport::pushClick(960, 500, true);
        frame();
        clickText(inspect->fileManager(), "Vložit soubor");
    }

    // A new file in the folder on screen, opened in the editor by a left click on its row.
    File* openInEditor(Folder* folder, const std::string& name, int permissions) {
        File* f = fixtures::namedFile(name);
        f->setPermissions(permissions);
        EXPECT_TRUE(folder->addFile(f));
        openInEditor(name);
        return f;
    }

    // Opens the file of that name in the folder on screen by a left click on its row.
    void openInEditor(const std::string& name) {
        frame();
        Text* row = filepanel::rowOf(inspect->fileManager(), name);
        EXPECT_NE(row, nullptr) << name;
        if (row != nullptr) {
            filepanel::pushClickOn(row);
            frame();
        }
    }

    // Clicks "Antivirus" and runs the game a second at a time until the scan's result is up.
    MessageWindow* runScan() {
        const std::size_t before = inspect->raisedWindows().size();
        clickOn(inspect->antivirusButton());
        for (int i = 0; i < 30 && inspect->raisedWindows().size() == before; ++i) {
            frame(1.0);
        }
        return inspect->raisedWindows().size() > before ? lastRaised() : nullptr;
    }

    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine;
    Game* game = nullptr;
    std::unique_ptr<GameInspector> inspect;
};

std::string scanText(int infected) {
    return "Sken byl dokončen a nalezl " + std::to_string(infected) + " infekcí. Po přečtení zpávy máš " +
           std::to_string(5 * infected) +
           " sekund na to, abys smazal napadené soubory, než se znovu aktivují v nich obsažené viry.";
}

// One part of the permission editor, by its place among the editor's children.
template <class T>
T* editorPart(PermissionSelector* editor, int index) {
    auto kids = childrenOf(editor);
    return index < static_cast<int>(kids.size()) ? dynamic_cast<T*>(kids[static_cast<std::size_t>(index)]) : nullptr;
}

// The three digits the editor shows.
std::string digitsOf(PermissionSelector* editor) {
    std::string shown;
    for (int i = OK_BUTTON + 1; i <= OK_BUTTON + 3; ++i) {
        Text* digit = editorPart<Text>(editor, i);
        shown += digit != nullptr ? digit->getText() : "?";
    }
    return shown;
}

}  // namespace

TEST_F(GameTest, LaysTheScreenOutFromTheWindowSize) {
    struct Placed {
        const char* what;
        Object* object;
        double x, y;
    };
    const Placed placed[] = {
        {"folder tree", inspect->folderManager(), 0, 0},
        {"file panel", inspect->fileManager(), 640, 0},
        {"permission editor", inspect->selector(), 340, 168},
        {"news ticker", inspect->movingText(), 0, 670},
    };
    for (const Placed& p : placed) {
        EXPECT_DOUBLE_EQ(p.object->getCombinedPosition().getX(), p.x) << p.what;
        EXPECT_DOUBLE_EQ(p.object->getCombinedPosition().getY(), p.y) << p.what;
    }
    for (Group* panel : {static_cast<Group*>(inspect->folderManager()), static_cast<Group*>(inspect->fileManager())}) {
        auto* background = dynamic_cast<Rectangle*>(childrenOf(panel).at(0));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getWidth(), 640);
        EXPECT_EQ(background->getHeight(), 620);
    }

    // One row right under the panels: 20 pixels after the first button, 30 after each other.
    const std::pair<Text*, const char*> buttons[] = {
        {inspect->backupDiskButton(), "Procházet zálohy"}, {inspect->userDiskButton(), "Procházet uživatelský disk"},
        {inspect->backupButton(), "Provést zálohu"},       {inspect->tasksButton(), "Seznam úkolů"},
        {inspect->firewallButton(), "Firewall"},           {inspect->antivirusButton(), "Antivirus"},
    };
    double x = 10;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        Text* button = buttons[i].first;
        EXPECT_EQ(button->getText(), buttons[i].second);
        EXPECT_GT(button->getWidth(), 0) << buttons[i].second;
        EXPECT_DOUBLE_EQ(button->getCombinedPosition().getX(), x) << buttons[i].second;
        EXPECT_DOUBLE_EQ(button->getCombinedPosition().getY(), 620) << buttons[i].second;
        x += button->getWidth() + (i == 0 ? 20 : 30);
    }

    Text* pause = inspect->pauseText();
    EXPECT_EQ(pause->getText(), "HRA JE POZASTAVENA");
    EXPECT_DOUBLE_EQ(pause->getCombinedPosition().getY(), 10);
    EXPECT_DOUBLE_EQ(pause->getCombinedPosition().getX() + pause->getWidth(), 1270);

    // Later children lie on top: the windows above the panels and buttons, the label above all.
    const std::vector<Object*> order = {
        inspect->folderManager(),  inspect->fileManager(),     inspect->selector(),     inspect->movingText(),
        inspect->backupDiskButton(), inspect->userDiskButton(), inspect->backupButton(), inspect->tasksButton(),
        inspect->firewallButton(), inspect->antivirusButton(), inspect->firewallManager(), inspect->taskManager(),
        inspect->antivirusManager(), inspect->welcomeMessage(), inspect->pauseText()};
    EXPECT_EQ(childrenOf(game), order);
}

TEST_F(GameTest, StartsPausedBehindTheWelcomeMessage) {
    EXPECT_FALSE(inspect->isRunning());
    EXPECT_TRUE(inspect->pauseText()->isVisible());
    EXPECT_FALSE(inspect->selector()->isVisible());
    EXPECT_EQ(Engine::getInputRoot(), inspect->welcomeMessage());
    EXPECT_EQ(messageOf(inspect->welcomeMessage()).rfind("Vítej ve hře o bezpečnosti", 0), 0u);
    EXPECT_NE(textIn(inspect->welcomeMessage(), WELCOME_OPTION), nullptr);

    EXPECT_EQ(inspect->userDisk()->getCapacity(), TERABYTE);
    EXPECT_FALSE(inspect->userDisk()->isReadOnly());
    EXPECT_EQ(userRoot()->getName(), "Uživatel");
    EXPECT_EQ(inspect->backupDisk()->getCapacity(), TERABYTE);
    EXPECT_TRUE(inspect->backupDisk()->isReadOnly());
    EXPECT_EQ(backupRoot()->getName(), "Zálohy");
    EXPECT_TRUE(backupRoot()->getFolders().empty());
    EXPECT_TRUE(backupRoot()->getFiles().empty());

    // "Stažené" stays whatever happens; the sorting folders can only be compressed.
    const std::pair<const char*, int> folders[] = {
        {"Dokumenty", Folder::CAN_BE_COMPRESSED}, {"Obrázky", Folder::CAN_BE_COMPRESSED},
        {"Programy", Folder::CAN_BE_COMPRESSED},  {"Stažené", 0},
        {"Videa", Folder::CAN_BE_COMPRESSED},
    };
    EXPECT_EQ(userRoot()->getFolders().size(), std::size(folders));
    for (const auto& [name, flags] : folders) {
        Folder* f = userFolder(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getFlag(Folder::ALL_FLAGS), flags) << name;
        EXPECT_TRUE(f->getFolders().empty()) << name;
    }
    std::vector<File*> files;
    userRoot()->getAllFilesRecursively(files);
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(inspect->folderManager()->getFolder(), userRoot());
    EXPECT_EQ(inspect->fileManager()->getFolder(), userFolder("Stažené"));

    const std::pair<int, const char*> ports[] = {{21, "FTP"},  {22, "SSH"},  {25, "SMTP"},       {80, "HTTP"},
                                                 {143, "IMAP"}, {5900, "VNC"}, {25565, "Minecraft"}};
    std::set<int> expected;
    for (const auto& [number, name] : ports) {
        const Port p = inspect->firewallManager()->getPort(number);
        EXPECT_EQ(p.number, number);
        EXPECT_EQ(p.name, name);
        EXPECT_FALSE(p.open) << number;
        expected.insert(number);
    }
    EXPECT_EQ(inspect->firewallManager()->getRandomOpenPort().number, 0);
    std::set<int> drawn;
    for (int i = 0; i < 300; ++i) {
        drawn.insert(inspect->firewallManager()->getRandomClosedPort().number);
    }
    EXPECT_EQ(drawn, expected) << "the firewall holds other ports than the seven";

    // Nothing timed runs behind the welcome message, however long it stays up.
    for (int i = 0; i < 5; ++i) {
        frame(20.0);
    }
    EXPECT_FALSE(inspect->isRunning());
    EXPECT_TRUE(userFolder("Stažené")->getFiles().empty());
    EXPECT_TRUE(TaskManagerInspector(inspect->taskManager()).tasks().empty());
}

TEST_F(GameTest, WelcomeOptionStartsTheTimedWork) {
    clickText(inspect->welcomeMessage(), WELCOME_OPTION);
    EXPECT_TRUE(inspect->isRunning());
    EXPECT_FALSE(inspect->pauseText()->isVisible());
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_TRUE(game->hasChild(inspect->welcomeMessage()));
    EXPECT_TRUE(childrenOf(inspect->welcomeMessage()).empty());

    // The first download comes after five seconds of running game, into the panel and the ticker.
    frame(5.0);
    const FileSet& downloads = userFolder("Stažené")->getFiles();
    ASSERT_EQ(downloads.size(), 1u);
    const std::string name = (*downloads.begin())->getName();
    EXPECT_NE(filepanel::rowOf(inspect->fileManager(), name), nullptr);
    EXPECT_NE(textIn(inspect->movingText(), "Byl stažen nový soubor '" + name + "'"), nullptr);
}

// The six buttons, each clicked with the left and with the right button.
struct ButtonCase {
    const char* what;
    Text* (GameInspector::*button)() const;
    // A button clicked first, or null.
    Text* (GameInspector::*before)() const;
    bool pauses;
    std::function<void(const GameInspector&)> check;
};

const ButtonCase BUTTON_CASES[] = {
    {"backups", &GameInspector::backupDiskButton, nullptr, false,
     [](const GameInspector& in) {
         EXPECT_TRUE(in.backupShown());
         EXPECT_EQ(in.folderManager()->getFolder(), in.backupDisk()->getRootFolder());
         EXPECT_EQ(in.fileManager()->getFolder(), in.backupDisk()->getRootFolder());
         EXPECT_EQ(Engine::getInputRoot(), nullptr);
     }},
    {"user disk", &GameInspector::userDiskButton, &GameInspector::backupDiskButton, false,
     [](const GameInspector& in) {
         EXPECT_FALSE(in.backupShown());
         EXPECT_EQ(in.folderManager()->getFolder(), in.userDisk()->getRootFolder());
         EXPECT_EQ(in.fileManager()->getFolder(), in.userDisk()->getRootFolder()->getFolder("Stažené"));
         EXPECT_EQ(Engine::getInputRoot(), nullptr);
     }},
    {"backup", &GameInspector::backupButton, nullptr, true,
     [](const GameInspector& in) {
         EXPECT_EQ(in.backupDisk()->getRootFolder()->getFolders().size(), 1u);
         ASSERT_EQ(in.raisedWindows().size(), 1u);
         EXPECT_EQ(messageOf(in.raisedWindows().back()), BACKUP_DONE_TEXT);
         EXPECT_EQ(Engine::getInputRoot(), in.raisedWindows().back());
     }},
    {"task list", &GameInspector::tasksButton, nullptr, false,
     [](const GameInspector& in) {
         EXPECT_EQ(Engine::getInputRoot(), in.taskManager());
         EXPECT_NE(textIn(in.taskManager(), "Zavřít seznam"), nullptr);
     }},
    {"firewall", &GameInspector::firewallButton, nullptr, false,
     [](const GameInspector& in) {
         EXPECT_EQ(Engine::getInputRoot(), in.firewallManager());
         EXPECT_NE(textIn(in.firewallManager(), "21 (FTP)"), nullptr);
     }},
    {"antivirus", &GameInspector::antivirusButton, nullptr, false,
     [](const GameInspector& in) {
         auto windows = allOf<MessageWindow>(in.antivirusManager());
         ASSERT_EQ(windows.size(), 1u);
         EXPECT_EQ(messageOf(windows[0]), SCAN_WAIT_TEXT);
         EXPECT_EQ(Engine::getInputRoot(), windows[0]);
     }},
};

// One click of one button: its place in BUTTON_CASES and the mouse button.
struct ButtonClick {
    std::size_t button;
    bool right;
};

void PrintTo(const ButtonClick& c, std::ostream* os) {
    *os << "a " << (c.right ? "right" : "left") << " click on the " << BUTTON_CASES[c.button].what << " button";
}

std::vector<ButtonClick> everyButtonClick() {
    std::vector<ButtonClick> clicks;
    for (std::size_t i = 0; i < std::size(BUTTON_CASES); ++i) {
        clicks.push_back({i, false});
        clicks.push_back({i, true});
    }
    return clicks;
}

class GameButtonTest : public GameTest, public ::testing::WithParamInterface<ButtonClick> {};

TEST_P(GameButtonTest, ActsAlikeForEitherMouseButton) {
    const ButtonCase& c = BUTTON_CASES[GetParam().button];
    startPlaying();
    if (c.before != nullptr) {
        clickOn(((*inspect).*c.before)());
    }
    clickOn(((*inspect).*c.button)(), GetParam().right);
    EXPECT_EQ(inspect->isRunning(), !c.pauses);
    EXPECT_EQ(inspect->pauseText()->isVisible(), c.pauses);
    c.check(*inspect);

    // Only a paused game holds the downloads back.
    frame(5.0);
    EXPECT_EQ(userFolder("Stažené")->getFiles().size(), c.pauses ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameButtonTest, ::testing::ValuesIn(everyButtonClick()),
                         [](const ::testing::TestParamInfo<ButtonClick>& info) {
                             std::string name = BUTTON_CASES[info.param.button].what;
                             for (char& ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name + (info.param.right ? "_right" : "_left");
                         });

TEST_F(GameTest, BackupPausesUntilItsMessageIsConfirmed) {
    startPlaying();
    ASSERT_TRUE(userFolder("Stažené")->addFile(fixtures::namedFile("dopis.txt")));
    // Made while the backups are on screen, the new backup shows in the tree at once.
    clickOn(inspect->backupDiskButton());
    clickOn(inspect->backupButton());
    MessageWindow* result = lastRaised();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(messageOf(result), BACKUP_DONE_TEXT);
    ASSERT_EQ(backupRoot()->getFolders().size(), 1u);
    const std::string backupName = (*backupRoot()->getFolders().begin())->getName();
    EXPECT_NE(textIn(inspect->folderManager(), backupName), nullptr);

    for (int i = 0; i < 3; ++i) {
        frame(20.0);
    }
    EXPECT_FALSE(inspect->isRunning());
    EXPECT_EQ(userFolder("Stažené")->getFiles().size(), 1u) << "a download came while paused";

    clickText(result, RESULT_OPTION);
    EXPECT_TRUE(inspect->isRunning());
    EXPECT_FALSE(inspect->pauseText()->isVisible());
    EXPECT_TRUE(inspect->raisedWindows().empty());
    EXPECT_FALSE(game->hasChild(result));
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    frame(5.0);
    EXPECT_EQ(userFolder("Stažené")->getFiles().size(), 2u);
}

TEST_F(GameTest, DoubleClickOnBackupMakesOneBackup) {
    startPlaying();
    // Both presses reach the button in one frame, before its message takes the input.
    pushClickMiddle(inspect->backupButton());
    pushClickMiddle(inspect->backupButton());
    frame();
    EXPECT_EQ(backupRoot()->getFolders().size(), 1u);
    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    MessageWindow* result = lastRaised();
    EXPECT_EQ(messageOf(result), BACKUP_DONE_TEXT);
    EXPECT_EQ(Engine::getInputRoot(), result);

    clickText(result, RESULT_OPTION);
    ASSERT_TRUE(inspect->raisedWindows().empty());
    // The next click, in the same second or not, makes the next backup.
    clickOn(inspect->backupButton());
    EXPECT_EQ(backupRoot()->getFolders().size(), 2u);
    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    EXPECT_EQ(messageOf(lastRaised()), BACKUP_DONE_TEXT);
}

TEST_F(GameTest, BackupClickedWhileItsMessageIsStillUpDoesNothing) {
    startPlaying();
    // Antivirus and backup in one frame: the scan's windows later give the input back to
    // the whole scene while the backup's message is still up.
    pushClickMiddle(inspect->antivirusButton());
    pushClickMiddle(inspect->backupButton());
    frame();
    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    MessageWindow* backupResult = lastRaised();
    for (int i = 0; i < 30 && inspect->raisedWindows().size() == 1; ++i) {
        frame(1.0);
    }
    ASSERT_EQ(inspect->raisedWindows().size(), 2u);
    clickText(lastRaised(), RESULT_OPTION);
    ASSERT_EQ(Engine::getInputRoot(), nullptr);

    clickOn(inspect->backupButton());
    EXPECT_EQ(backupRoot()->getFolders().size(), 1u);
    EXPECT_EQ(inspect->raisedWindows(), std::vector<MessageWindow*>{backupResult});
}

// The game's two disks are of one size, so a backup disk smaller than the user disk's backup
// stands in for the click; it already holds two older backups, which the refusal leaves alone.
TEST_F(GameTest, BackupLargerThanTheWholeBackupDiskIsRefusedAndKeepsTheOlderOnes) {
    startPlaying();
    ASSERT_TRUE(userFolder("Dokumenty")->addFile(fileOf(File::TEXT, "dopis.txt")));
    File* film = bigVideo("film.avi");
    File packed(*film);
    packed.setCompressed(true);
    Disk small(packed.getSize() - 1, "Zálohy", true);
    ASSERT_TRUE(inspect->userDisk()->backup(&small));
    ASSERT_TRUE(inspect->userDisk()->backup(&small));
    std::vector<std::string> older;
    for (const Folder* backup : small.getRootFolder()->getFolders()) {
        older.push_back(backup->getName());
    }
    ASSERT_EQ(older.size(), 2u);
    ASSERT_TRUE(userFolder("Videa")->addFile(film));

    Disk* own = inspect->replaceBackupDisk(&small);
    clickOn(inspect->backupButton());
    inspect->replaceBackupDisk(own);

    EXPECT_EQ(messageOf(lastRaised()), BACKUP_REFUSED_TEXT);
    std::vector<std::string> kept;
    for (const Folder* backup : small.getRootFolder()->getFolders()) {
        kept.push_back(backup->getName());
    }
    EXPECT_EQ(kept, older);
    EXPECT_TRUE(small.isReadOnly());
}

TEST_F(GameTest, ScanHoldsTheVirusesStillForFiveSecondsPerInfectedFile) {
    startPlaying();
    MessageWindow* clean = runScan();
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(messageOf(clean), scanText(0));
    EXPECT_DOUBLE_EQ(inspect->antivirusFreezeTimeout(), 0.0);
    clickText(clean, RESULT_OPTION);

    Folder* documents = userFolder("Dokumenty");
    const std::vector<Virus*> planted = {plantVirus(documents, "a.txt"), plantVirus(documents, "b.txt"),
                                         plantVirus(documents, "c.txt")};
    // A download of the first scan's time may have brought an infection of its own.
    const int infected = infectedFilesOn(userRoot());
    MessageWindow* found = runScan();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(messageOf(found), scanText(infected));
    EXPECT_FALSE(inspect->isRunning());
    EXPECT_DOUBLE_EQ(inspect->antivirusFreezeTimeout(), 5.0 * infected);
    for (File* f : documents->getFiles()) {
        EXPECT_TRUE(f->getVirusState().discovered) << f->getName();
    }

    // The hold counts running game only, from the confirmation of the message on.
    std::vector<double> countdowns;
    for (Virus* v : planted) {
        countdowns.push_back(v->nextHarm);
    }
    frame(30.0);
    frame(30.0);
    EXPECT_DOUBLE_EQ(inspect->antivirusFreezeTimeout(), 5.0 * infected);
    clickText(found, RESULT_OPTION);
    EXPECT_TRUE(inspect->isRunning());

    frame(5.0 * infected - 0.1);
    for (std::size_t i = 0; i < planted.size(); ++i) {
        EXPECT_DOUBLE_EQ(planted[i]->nextHarm, countdowns[i]) << "a held virus counted down";
    }
    frame(0.2);
    for (std::size_t i = 0; i < planted.size(); ++i) {
        EXPECT_NEAR(planted[i]->nextHarm, countdowns[i] - 0.2, 1e-9) << "the virus stays held";
    }
}

TEST_F(GameTest, SecondScanReplacesTheHoldAndDeadVirusesGoDuringIt) {
    startPlaying();
    Folder* documents = userFolder("Dokumenty");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        plantVirus(documents, name);
    }
    MessageWindow* first = runScan();
    ASSERT_NE(first, nullptr);
    clickText(first, RESULT_OPTION);
    frame(2.0);

    // Two infected files go, and with them their viruses, at the next running frame.
    const std::size_t viruses = inspect->taskManager()->getViruses().size();
    for (const char* name : {"a.txt", "b.txt"}) {
        File* f = documents->getFile(name);
        ASSERT_TRUE(documents->removeFile(name));
        delete f;
    }
    frame(0.0);
    EXPECT_EQ(inspect->taskManager()->getViruses().size(), viruses - 2);
    ASSERT_GT(inspect->antivirusFreezeTimeout(), 5.0) << "the first hold should still be running";

    const int infected = infectedFilesOn(userRoot());
    const double heldBefore = inspect->antivirusFreezeTimeout();
    MessageWindow* second = runScan();
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(inspect->antivirusFreezeTimeout(), 5.0 * infected);
    EXPECT_LT(inspect->antivirusFreezeTimeout(), heldBefore - 5.0) << "the second hold did not replace the first";
}

TEST_F(GameTest, DeadVirusesStayInTheListWhileTheGameIsPaused) {
    startPlaying();
    Virus* virus = plantVirus(userFolder("Dokumenty"), "a.txt");
    File* infected = userFolder("Dokumenty")->getFile("a.txt");
    ASSERT_TRUE(userFolder("Dokumenty")->removeFile("a.txt"));
    delete infected;
    ASSERT_FALSE(virus->isAlive());
    // The backup's message pauses the game within the same frame, before its update.
    clickOn(inspect->backupButton());
    ASSERT_FALSE(inspect->isRunning());
    const std::vector<Virus*>& viruses = inspect->taskManager()->getViruses();
    for (int i = 0; i < 3; ++i) {
        frame(1.0);
        EXPECT_NE(std::find(viruses.begin(), viruses.end(), virus), viruses.end()) << "frame " << i;
    }
    clickText(lastRaised(), RESULT_OPTION);
    EXPECT_TRUE(inspect->isRunning());
    EXPECT_EQ(std::find(viruses.begin(), viruses.end(), virus), viruses.end());
}

TEST_F(GameTest, FirewallWindowOpensPortsWithoutPausing) {
    startPlaying();
    clickOn(inspect->firewallButton());
    ASSERT_EQ(Engine::getInputRoot(), inspect->firewallManager());
    // The icons follow the port numbers, so the first closed one is port 21.
    clickOn(imageIn(inspect->firewallManager(), "res/closedPort.png"));
    EXPECT_TRUE(inspect->firewallManager()->getPort(21).open);
    EXPECT_TRUE(inspect->isRunning());
    clickOn(imageIn(inspect->firewallManager(), "res/close.png"));
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_TRUE(childrenOf(inspect->firewallManager()).empty());
    EXPECT_TRUE(inspect->firewallManager()->getPort(21).open);

    clickOn(inspect->tasksButton());
    ASSERT_EQ(Engine::getInputRoot(), inspect->taskManager());
    clickText(inspect->taskManager(), "Zavřít seznam");
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_TRUE(inspect->isRunning());
}

TEST_F(GameTest, CutAndPasteThroughTheFilePanelMenuSortsADownload) {
    startPlaying();
    FileManager* panel = inspect->fileManager();
    File* note = fileOf(File::TEXT, "poznámka.txt");
    note->setPermissions(644);
    ASSERT_TRUE(userFolder("Stažené")->addFile(note));
    frame();
    Text* row = filepanel::rowOf(panel, "poznámka.txt");
    ASSERT_NE(row, nullptr);

    filepanel::pushClickOn(row, true);
    frame();
    EXPECT_EQ(Engine::getInputRoot(), filepanel::menuOf(panel));
    clickText(panel, "Vyjmout soubor");
    row = filepanel::rowOf(panel, "poznámka.txt");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getColor().getR(), 150) << "a cut file is drawn grey";

    clickText(inspect->folderManager(), "Dokumenty");
    EXPECT_EQ(panel->getFolder(), userFolder("Dokumenty"));
    testsupport::pushClick(960, 500, true);
    frame();
    clickText(panel, "Vložit soubor");

    EXPECT_EQ(userFolder("Dokumenty")->getFile("poznámka.txt"), note);
    EXPECT_EQ(userFolder("Stažené")->getFile("poznámka.txt"), nullptr);
    EXPECT_NE(filepanel::rowOf(panel, "poznámka.txt"), nullptr) << "the pasted file is not on screen";
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    const GameResult& result = TaskManagerInspector(inspect->taskManager()).gameResult();
    EXPECT_EQ(result.filesManagedCorrectly, 1);
    EXPECT_EQ(result.filesManagedIncorrectly, 0);
    EXPECT_TRUE(TaskManagerInspector(inspect->taskManager()).deletedData().empty()) << "a moved file counts as deleted";
}

TEST_F(GameTest, CreatesAFolderThroughTheTreeMenuAndTheNameBox) {
    startPlaying();
    FolderManager* tree = inspect->folderManager();
    clickText(tree, "Dokumenty", true);
    clickText(tree, "Vytvořit složku");
    auto boxes = allOf<InputDialog>(tree);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Engine::getInputRoot(), boxes[0]);

    testsupport::pushText("Účty 2024");
    frame();
    testsupport::pushKey(SDL_SCANCODE_RETURN);
    frame();
    Folder* created = userFolder("Dokumenty")->getFolder("Účty 2024");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getFlag(Folder::ALL_FLAGS), Folder::ALL_FLAGS);
    EXPECT_TRUE(allOf<InputDialog>(tree).empty());
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    frame();
    EXPECT_NE(textIn(tree, "Účty 2024"), nullptr) << "the tree does not show the new folder";
}

TEST_F(GameTest, LeftClickOnAUserFileOpensThePermissionEditor) {
    startPlaying();
    File* letter = openInEditor(userFolder("Stažené"), "dopis.txt", 644);
    PermissionSelector* editor = inspect->selector();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(inspect->folderManager()->isEnabled());
    EXPECT_TRUE(inspect->isRunning());
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(digitsOf(editor), "644");

    clickOn(editorPart<Image>(editor, OWNER_UP));
    clickOn(editorPart<Image>(editor, OTHERS_DOWN));
    EXPECT_EQ(digitsOf(editor), "743");
    EXPECT_EQ(letter->getPermissions(), 644) << "only OK writes the digits";
    clickOn(editorPart<Image>(editor, OK_BUTTON));

    EXPECT_EQ(letter->getPermissions(), 743);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());
    Text* row = filepanel::rowOf(inspect->fileManager(), "dopis.txt");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->getText().find("rwx r-- -wx (743)"), std::string::npos) << row->getText();
}

// The ways the file open in the editor can leave its folder while the game goes on: the
// editor closes when the file is destroyed and follows it when it is only moved.
enum class Departure {
    DeletedThroughTheMenu,
    ErasedByAVirus,
    DeletedWithItsFolder,
    TakenOutByAFullDisk,
    CutAndPastedIntoAnotherFolder,
    CutAndPastedIntoItsOwnFolder,
    MovedByAFirewallBreach,
};

struct DepartureCase {
    const char* name;
    Departure how;
    bool keepsTheEditor;
};

void PrintTo(const DepartureCase& c, std::ostream* os) { *os << c.name; }

const DepartureCase DEPARTURES[] = {
    {"DeletedThroughTheMenu", Departure::DeletedThroughTheMenu, false},
    {"ErasedByAVirus", Departure::ErasedByAVirus, false},
    {"DeletedWithItsFolder", Departure::DeletedWithItsFolder, false},
    {"TakenOutByAFullDisk", Departure::TakenOutByAFullDisk, false},
    {"CutAndPastedIntoAnotherFolder", Departure::CutAndPastedIntoAnotherFolder, true},
    {"CutAndPastedIntoItsOwnFolder", Departure::CutAndPastedIntoItsOwnFolder, true},
    {"MovedByAFirewallBreach", Departure::MovedByAFirewallBreach, true},
};

class EditorDepartureTest : public GameTest, public ::testing::WithParamInterface<DepartureCase> {
protected:
    // The folder the file starts in, shown in the file panel while the tree still takes clicks.
    Folder* prepareHome(Departure how) {
        switch (how) {
        case Departure::DeletedWithItsFolder:
        case Departure::TakenOutByAFullDisk: {
            auto* home = new Folder(how == Departure::DeletedWithItsFolder ? "Smlouvy" : "Archiv");
            EXPECT_TRUE(userFolder("Dokumenty")->addFolder(home));
            if (how == Departure::TakenOutByAFullDisk) {
                home->setCompressed(true);
            }
            frame();
            clickText(inspect->folderManager(), home->getName());
            return home;
        }
        case Departure::CutAndPastedIntoAnotherFolder:
            clickText(inspect->folderManager(), "Dokumenty");
            return userFolder("Dokumenty");
        case Departure::MovedByAFirewallBreach:
            clickText(inspect->folderManager(), "Obrázky");
            return userFolder("Obrázky");
        default:
            return userFolder("Stažené");
        }
    }

    // Cuts the file through its row's menu and pastes it through the menu of the bare list.
    void cutAndPaste(const std::string& name, bool elsewhere) {
        FileManager* panel = inspect->fileManager();
        Text* row = filepanel::rowOf(panel, name);
        ASSERT_NE(row, nullptr);
        filepanel::pushClickOn(row, true);
        frame();
        clickText(panel, "Vyjmout soubor");
        if (elsewhere) {
            // The tree takes no clicks while the editor is open; this button shows "Stažené".
            clickOn(inspect->userDiskButton());
        }
        testsupport::pushClick(1200, 590, true);
        frame();
        clickText(panel, "Vložit soubor");
        frame();
    }

    // Fills the user disk so that less room is left than a compressed program gains by unpacking.
    void fillAllButAFewKilobytes() {
        std::unique_ptr<File> video(bigVideo("film.avi"));
        fillAlmost(userFolder("Videa"), *video);
        std::unique_ptr<File> picture(fileOf(File::IMAGE, "obraz.img", 9000000));
        fillAlmost(userFolder("Obrázky"), *picture);
        std::unique_ptr<File> note(fileOf(File::TEXT, "text.txt", 90000));
        fillAlmost(userFolder("Programy"), *note);
    }

    // Runs the game with port 21 open until a breach has moved the file out of its folder.
    void waitForABreach(File* f, Folder* home) {
        Port ftp = inspect->firewallManager()->getPort(21);
        ftp.open = true;
        inspect->firewallManager()->addPort(ftp);
        for (int i = 0; i < 200 && f->getFolder() == home; ++i) {
            // Viruses that downloads bring meanwhile must not touch the file.
            for (Virus* v : inspect->taskManager()->getViruses()) {
                v->nextHarm = 1000.0;
            }
            frame(5.0);
        }
        ASSERT_NE(f->getFolder(), home) << "no breach moved the file";
        ASSERT_NE(f->getFolder(), nullptr);
    }
};

TEST_P(EditorDepartureTest, ClosesOnlyWhenTheFileIsDestroyed) {
    const DepartureCase& c = GetParam();
    startPlaying();
    Folder* home = prepareHome(c.how);
    const std::string name = c.how == Departure::TakenOutByAFullDisk ? "program.exe" : "smlouva.txt";
    File* edited = c.how == Departure::TakenOutByAFullDisk ? fileOf(File::EXECUTABLE, name) : fixtures::namedFile(name);
    edited->setPermissions(600);
    ASSERT_TRUE(home->addFile(edited));
    if (c.how == Departure::TakenOutByAFullDisk) {
        ASSERT_LT(edited->getSize(), edited->getRealSize());
        fillAllButAFewKilobytes();
        ASSERT_EQ(edited->getFolder(), home);
    }
    openInEditor(name);
    PermissionSelector* editor = inspect->selector();
    ASSERT_TRUE(editor->isVisible());
    clickOn(editorPart<Image>(editor, OWNER_UP));
    ASSERT_EQ(digitsOf(editor), "700");

    switch (c.how) {
    case Departure::DeletedThroughTheMenu:
        filepanel::pushDeleteThroughMenu(filepanel::rowOf(inspect->fileManager(), name));
        frame();
        break;
    case Departure::ErasedByAVirus: {
        // The only other file is the virus's own, which it spares.
        Virus* virus = plantVirus(userFolder("Programy"), "virus.exe");
        virus->type = Virus::ERASING;
        for (int i = 0; i < 50 && home->getFile(name) != nullptr; ++i) {
            virus->nextHarm = 0.0;
            frame();
        }
        break;
    }
    case Departure::DeletedWithItsFolder:
        ASSERT_TRUE(userFolder("Dokumenty")->removeFolder("Smlouvy"));
        delete home;
        home = nullptr;
        frame();
        EXPECT_EQ(inspect->fileManager()->getFolder(), nullptr);
        break;
    case Departure::TakenOutByAFullDisk:
        // Unpacked in "Stažené", the program no longer fits.
        cutAndPaste(name, true);
        EXPECT_NE(inspect->gameOverWindow(), nullptr);
        break;
    case Departure::CutAndPastedIntoAnotherFolder:
        cutAndPaste(name, true);
        ASSERT_EQ(userFolder("Stažené")->getFile(name), edited);
        break;
    case Departure::CutAndPastedIntoItsOwnFolder:
        cutAndPaste(name, false);
        ASSERT_EQ(home->getFile(name), edited);
        break;
    case Departure::MovedByAFirewallBreach:
        waitForABreach(edited, home);
        break;
    }
    if (home != nullptr) {
        EXPECT_EQ(home->getFile(name) == nullptr, c.how != Departure::CutAndPastedIntoItsOwnFolder);
    }

    if (!c.keepsTheEditor) {
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(inspect->folderManager()->isEnabled());
        EXPECT_EQ(editor->getFile(), nullptr);
        // Where OK lay, a click now reaches only what lies beneath; the game plays on.
        clickOn(editorPart<Image>(editor, OK_BUTTON));
        frame(1.0);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(inspect->isRunning(), c.how != Departure::TakenOutByAFullDisk);
        return;
    }

    // Still open on the same file, wherever it lies now, with the digits as they were stepped.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(inspect->folderManager()->isEnabled());
    EXPECT_EQ(editor->getFile(), edited);
    EXPECT_EQ(digitsOf(editor), "700");
    EXPECT_EQ(edited->getPermissions(), 600);
    clickOn(editorPart<Image>(editor, OK_BUTTON));
    EXPECT_EQ(edited->getPermissions(), 700);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());
    EXPECT_EQ(inspect->fileManager()->getFolder(), edited->getFolder());
    Text* row = filepanel::rowOf(inspect->fileManager(), name);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->getText().find("rwx --- --- (700)"), std::string::npos) << row->getText();
}

INSTANTIATE_TEST_SUITE_P(Departures, EditorDepartureTest, ::testing::ValuesIn(DEPARTURES),
                         [](const ::testing::TestParamInfo<DepartureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameTest, BrowsingBackupsClosesThePermissionEditor) {
    startPlaying();
    File* letter = openInEditor(userFolder("Stažené"), "dopis.txt", 600);
    ASSERT_TRUE(inspect->selector()->isVisible());
    clickOn(editorPart<Image>(inspect->selector(), OWNER_UP));

    clickOn(inspect->backupDiskButton());
    EXPECT_FALSE(inspect->selector()->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());
    EXPECT_TRUE(inspect->backupShown());
    EXPECT_EQ(inspect->fileManager()->getFolder(), backupRoot());

    // Where OK lay, a click reaches the backup listing only: nothing is written, nothing switches back.
    clickOn(editorPart<Image>(inspect->selector(), OK_BUTTON));
    EXPECT_EQ(letter->getPermissions(), 600);
    EXPECT_EQ(inspect->fileManager()->getFolder(), backupRoot());
    ASSERT_TRUE(userFolder("Stažené")->addFile(fixtures::namedFile("další.txt")));
    EXPECT_FALSE(inspect->redrawRequired()) << "a user-disk change redraws the backup listing";
}

// A file restored from a backup is a copy with a life of its own: the editor opened on it, or on
// the file it was restored from, stays with that file alone and closes only when it is destroyed.
struct RestoredCase {
    const char* name;
    bool editsTheRestoredCopy;
};

void PrintTo(const RestoredCase& c, std::ostream* os) { *os << c.name; }

class EditorOnARestoredFileTest : public GameTest, public ::testing::WithParamInterface<RestoredCase> {};

TEST_P(EditorOnARestoredFileTest, FollowsTheFileItWasOpenedOn) {
    const RestoredCase& c = GetParam();
    startPlaying();
    // Opened once before the backup, as a player setting its permissions would.
    File* original = openInEditor(userFolder("Stažené"), "dopis.txt", 600);
    ASSERT_EQ(inspect->selector()->getFile(), original);
    clickOn(editorPart<Image>(inspect->selector(), OK_BUTTON));
    clickOn(inspect->backupButton());
    clickText(lastRaised(), RESULT_OPTION);

    // Copied from the backup and pasted into "Dokumenty".
    showBackupCopyOf("Stažené");
    filepanel::pushClickOn(filepanel::rowOf(inspect->fileManager(), "dopis.txt"), true);
    frame();
    clickText(inspect->fileManager(), "Kopírovat soubor");
    pasteInto("Dokumenty");
    File* restored = userFolder("Dokumenty")->getFile("dopis.txt");
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored, original);

    File* edited = c.editsTheRestoredCopy ? restored : original;
    File* other = c.editsTheRestoredCopy ? original : restored;
    if (!c.editsTheRestoredCopy) {
        clickText(inspect->folderManager(), "Stažené");
    }
    openInEditor("dopis.txt");
    PermissionSelector* editor = inspect->selector();
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->getFile(), edited);
    clickOn(editorPart<Image>(editor, OWNER_UP));
    ASSERT_EQ(digitsOf(editor), "700");

    const auto destroy = [&](File* f) {
        ASSERT_TRUE(f->getFolder()->removeFile("dopis.txt"));
        delete f;
        frame();
    };
    destroy(other);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getFile(), edited);
    EXPECT_EQ(digitsOf(editor), "700");

    destroy(edited);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());
    EXPECT_EQ(editor->getFile(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Copies, EditorOnARestoredFileTest,
                         ::testing::Values(RestoredCase{"OnTheRestoredCopyTheOriginalDeletedFirst", true},
                                           RestoredCase{"OnTheOriginalTheRestoredCopyDeletedFirst", false}),
                         [](const ::testing::TestParamInfo<RestoredCase>& info) {
                             return std::string(info.param.name);
                         });

// The handlers only ask for a redraw; the panels are rebuilt once, at the game's next update.
TEST_F(GameTest, SeveralDiskChangesInOneFrameRebuildEachPanelOnce) {
    startPlaying();
    FileManager* panel = inspect->fileManager();
    FolderManager* tree = inspect->folderManager();
    const Text* treeRow = textIn(tree, "Dokumenty");
    ASSERT_NE(treeRow, nullptr);
    const std::uint32_t builds = FileManagerInspector(panel).builds();

    // Two downloads, a virus's change of one of them and a new folder.
    Folder* downloads = userFolder("Stažené");
    File* a = fixtures::namedFile("a.txt");
    ASSERT_TRUE(downloads->addFile(a));
    ASSERT_TRUE(downloads->addFile(fixtures::namedFile("b.txt")));
    a->setPermissions(600);
    ASSERT_TRUE(userFolder("Dokumenty")->addFolder(new Folder("Nová")));
    EXPECT_EQ(FileManagerInspector(panel).builds(), builds) << "a disk handler rebuilt the list itself";
    EXPECT_TRUE(inspect->redrawRequired());

    frame();
    EXPECT_EQ(FileManagerInspector(panel).builds(), builds + 1);
    EXPECT_FALSE(inspect->redrawRequired());
    EXPECT_NE(filepanel::rowOf(panel, "a.txt"), nullptr);
    EXPECT_NE(filepanel::rowOf(panel, "b.txt"), nullptr);
    EXPECT_NE(textIn(tree, "Dokumenty"), treeRow) << "the tree was not rebuilt";
    EXPECT_NE(textIn(tree, "Nová"), nullptr);
}

TEST_F(GameTest, UserDiskChangesWhileBackupsAreShownReachOnlyTheTaskManager) {
    startPlaying();
    clickOn(inspect->backupDiskButton());
    File* note = fileOf(File::TEXT, "poznámka.txt");
    ASSERT_TRUE(userFolder("Dokumenty")->addFile(note));
    EXPECT_FALSE(inspect->redrawRequired());
    EXPECT_EQ(TaskManagerInspector(inspect->taskManager()).gameResult().filesManagedCorrectly, 1);

    fillUserDisk();
    EXPECT_NE(inspect->gameOverWindow(), nullptr) << "a full disk behind the backups did not end the game";
    EXPECT_FALSE(inspect->redrawRequired());
    EXPECT_EQ(inspect->fileManager()->getFolder(), backupRoot());
}

TEST_F(GameTest, FullDiskEndsTheGameAndItsOptionEndsTheMainLoop) {
    startPlaying();
    std::unique_ptr<File> model(bigVideo("film.avi"));
    Folder* videos = userFolder("Videa");
    const int copies = fillAlmost(videos, *model);
    ASSERT_TRUE(inspect->raisedWindows().empty()) << "the game ended before the disk was full";
    addFillingCopy(videos, *model, "poslední kopie.avi");

    EXPECT_FALSE(inspect->isRunning());
    EXPECT_TRUE(inspect->pauseText()->isVisible());
    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    MessageWindow* over = inspect->raisedWindows().front();
    EXPECT_EQ(messageOf(over), GAME_OVER_TEXT);
    EXPECT_EQ(Engine::getInputRoot(), over);
    // A second filling addition raises no second window.
    addFillingCopy(videos, *model, "ještě jedna kopie.avi");
    EXPECT_EQ(inspect->raisedWindows().size(), 1u);
    frame(10.0);
    EXPECT_FALSE(inspect->isRunning());

    const GameResult& result = TaskManagerInspector(inspect->taskManager()).gameResult();
    EXPECT_EQ(result.filesManagedCorrectly, copies);
    const std::string record = result.serialize() + "\n";

    Text* option = textIn(over, GAME_OVER_OPTION);
    ASSERT_NE(option, nullptr);
    pushClickMiddle(option);
    {
        Watchdog watchdog(10000);
        Engine::run();
        EXPECT_FALSE(watchdog.fired()) << "the game-over option did not end the main loop";
    }
    EXPECT_TRUE(inspect->raisedWindows().empty());
    EXPECT_FALSE(game->hasChild(over));
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_FALSE(inspect->isRunning());

    testsupport::CaptureStdout out;
    destroyGame();
    EXPECT_NE(out.take().find("Game has finished.\n"), std::string::npos);
    EXPECT_EQ(readScore("results.bin"), record);
}

TEST_F(GameTest, RestoringABackupOntoAnAlmostFullDiskEndsTheGameModally) {
    startPlaying();
    File* film = bigVideo("film.avi");
    ASSERT_TRUE(userFolder("Stažené")->addFile(film));
    clickOn(inspect->backupButton());
    clickText(lastRaised(), RESULT_OPTION);
    fillAlmost(userFolder("Videa"), *film);

    // A file of the backup disk opens no editor; its menu copies it.
    showBackupCopyOf("Stažené");
    Text* row = filepanel::rowOf(inspect->fileManager(), "film.avi");
    ASSERT_NE(row, nullptr);
    filepanel::pushClickOn(row);
    frame();
    EXPECT_FALSE(inspect->selector()->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());
    filepanel::pushClickOn(row, true);
    frame();
    clickText(inspect->fileManager(), "Kopírovat soubor");
    ASSERT_TRUE(inspect->raisedWindows().empty());
    pasteInto("Dokumenty");

    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    MessageWindow* over = inspect->raisedWindows().front();
    EXPECT_EQ(messageOf(over), GAME_OVER_TEXT);
    EXPECT_EQ(userFolder("Dokumenty")->getFile("film.avi"), nullptr);
    EXPECT_FALSE(inspect->isRunning());
    // The menu closed after its paste; the game-over window still takes every click.
    EXPECT_EQ(Engine::getInputRoot(), over);
    const std::size_t backups = backupRoot()->getFolders().size();
    clickOn(inspect->backupButton());
    EXPECT_EQ(inspect->raisedWindows().size(), 1u) << "a button worked behind the game-over window";
    EXPECT_EQ(backupRoot()->getFolders().size(), backups);
}

TEST_F(GameTest, ScanFinishingAfterTheGameOverDoesNotResumeIt) {
    startPlaying();
    clickOn(inspect->antivirusButton());
    fillUserDisk();
    MessageWindow* over = inspect->gameOverWindow();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(Engine::getInputRoot(), over);

    // The scan's countdown runs on while the game is paused.
    for (int i = 0; i < 30 && inspect->raisedWindows().size() == 1; ++i) {
        frame(1.0);
    }
    ASSERT_EQ(inspect->raisedWindows().size(), 2u);
    MessageWindow* scan = lastRaised();
    EXPECT_EQ(messageOf(scan), scanText(0));
    clickText(scan, RESULT_OPTION);

    EXPECT_FALSE(inspect->isRunning());
    EXPECT_TRUE(inspect->pauseText()->isVisible());
    EXPECT_EQ(Engine::getInputRoot(), over);
    ASSERT_EQ(inspect->raisedWindows().size(), 1u);
    frame(10.0);
    EXPECT_TRUE(userFolder("Stažené")->getFiles().empty()) << "the game ran on after its end";

    clickText(over, GAME_OVER_OPTION);
    EXPECT_TRUE(inspect->raisedWindows().empty());
}

TEST_F(GameTest, GameOverOptionClickedTwiceInOneFrameClosesOnce) {
    startPlaying();
    fillUserDisk();
    Text* option = textIn(inspect->gameOverWindow(), GAME_OVER_OPTION);
    ASSERT_NE(option, nullptr);
    pushClickMiddle(option);
    pushClickMiddle(option);
    frame();
    EXPECT_TRUE(inspect->raisedWindows().empty());
    EXPECT_FALSE(inspect->isRunning());
}

TEST_F(GameTest, WindowsStillOpenAtTheEndGoWithTheGame) {
    startPlaying();
    clickOn(inspect->backupButton());
    fillUserDisk();
    ASSERT_EQ(inspect->raisedWindows().size(), 2u);
    frame();

    // Escape ends the program with both windows up; the sanitizer build sees them freed.
    testsupport::CaptureStdout out;
    destroyGame();
    EXPECT_NE(out.take().find("Game has finished.\n"), std::string::npos);
    const std::string records = readScore("results.bin");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
}

TEST_F(GameTest, RunsThroughTheRealMainLoopUntilEscape) {
    EscapeInSecondFrame probe;
    Engine::addObject(&probe);
    Text* welcome = textIn(inspect->welcomeMessage(), WELCOME_OPTION);
    ASSERT_NE(welcome, nullptr);
    pushClickMiddle(welcome);
    {
        Watchdog watchdog(10000);
        Engine::run();
        EXPECT_FALSE(watchdog.fired()) << "Escape did not end the main loop";
    }
    Engine::getRoot()->removeChild(&probe);
    EXPECT_EQ(probe.frames, 3) << "the loop did not end with the frame of the Escape key";
    EXPECT_TRUE(inspect->isRunning());
    EXPECT_EQ(Engine::getInputRoot(), nullptr);

    testsupport::CaptureStdout out;
    destroyGame();
    EXPECT_NE(out.take().find("Game has finished.\n"), std::string::npos);
    EXPECT_EQ(readScore("results.bin"), "0,0,0,0,0,0,0,0,0,0\n");
}

TEST(GameLayoutTest, OddWindowWidthSplitsThePanelsInHalves) {
    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine(1279, 720);
    ASSERT_TRUE(engine.opened());
    Image::freeCache();
    auto* game = new Game();
    Engine::addObject(game);
    GameInspector inspect(game);
    for (Group* panel : {static_cast<Group*>(inspect.folderManager()), static_cast<Group*>(inspect.fileManager())}) {
        auto* background = dynamic_cast<Rectangle*>(childrenOf(panel).at(0));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getWidth(), 639);
    }
    EXPECT_DOUBLE_EQ(inspect.fileManager()->getCombinedPosition().getX(), 639.5);
    EXPECT_DOUBLE_EQ(inspect.selector()->getCombinedPosition().getX(), 339.5);
    Engine::getRoot()->removeChild(game);
    delete game;
}

// The game's first and last lines, watched the moment they are written.

namespace {

// Takes std::cout's place while it lives, keeps the lines written and calls onLine as each
// one ends, before anything else happens.
class CoutLines : public std::streambuf {
public:
    explicit CoutLines(std::function<void(const std::string&)> lineDone = nullptr)
        : onLine(std::move(lineDone)), previous(std::cout.rdbuf(this)) {}
    ~CoutLines() override { std::cout.rdbuf(previous); }
    CoutLines(const CoutLines&) = delete;
    CoutLines& operator=(const CoutLines&) = delete;

    const std::vector<std::string>& lines() const { return done; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        if (traits_type::to_char_type(ch) != '\n') {
            current += traits_type::to_char_type(ch);
            return ch;
        }
        done.push_back(current);
        current.clear();
        if (onLine) {
            onLine(done.back());
        }
        return ch;
    }

private:
    std::function<void(const std::string&)> onLine;
    std::streambuf* previous;
    std::string current;
    std::vector<std::string> done;
};

// The file's bytes as they are now; "" when it does not exist.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GameLifecycleTest, StartsWithItsFirstLineAndFinishesAfterTheRecordIsAppended) {
    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    Image::freeCache();
    Game* game = nullptr;
    {
        CoutLines built;
        game = new Game();
        EXPECT_EQ(built.lines().empty() ? "" : built.lines().front(), "Game has started.");
    }
    Engine::addObject(game);
    Engine::runFrame();

    // What results.bin held each time the game said it had finished.
    std::vector<std::string> recordsAtFinish;
    {
        CoutLines deleted([&](const std::string& line) {
            if (line == "Game has finished.") {
                recordsAtFinish.push_back(bytesOf("results.bin"));
            }
        });
        Engine::getRoot()->removeChild(game);
        delete game;
        EXPECT_EQ(deleted.lines().empty() ? "" : deleted.lines().back(), "Game has finished.");
    }

    ASSERT_EQ(recordsAtFinish.size(), 1u);
    EXPECT_FALSE(recordsAtFinish[0].empty()) << "results.bin was not written yet when the game said it had finished";
    EXPECT_EQ(recordsAtFinish[0], bytesOf("results.bin")) << "results.bin changed after the game had finished";
    const std::string records = readScore("results.bin");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
}

// ---------------------------------------------------------------------------------------------
// Something other than a file of normal size in the place of one the game reads by name: a FIFO,
// whose plain open blocks until some writer comes, which never happens; a sparse file of 4 GiB;
// a link to an endless regular file. Each game runs in a child process, so that a hang fails the
// case instead of stalling the run, and within an address space that a whole read of the file
// would overrun.

namespace {

// How far a game played in a child process got; ENDED when it went all the way.
enum PlayedTo { ENDED = 0, NO_ENGINE = 20, NO_WELCOME_OPTION, NOT_STARTED, NO_DOWNLOAD, ESCAPE_IGNORED };

std::string describePlayed(int reached) {
    switch (reached) {
    case ENDED:
        return "ended";
    case NO_ENGINE:
        return "no headless engine";
    case NO_WELCOME_OPTION:
        return "no welcome option to click";
    case NOT_STARTED:
        return "the welcome option did not start the game";
    case NO_DOWNLOAD:
        return "no download in 30 seconds of game";
    case ESCAPE_IGNORED:
        return "Escape did not end the main loop";
    case testsupport::CHILD_HUNG:
        return "hung, killed at the deadline";
    case testsupport::CHILD_ABORTED:
        return "crashed";
    case testsupport::CHILD_FAILED:
        return "ended by an exception (memory the address-space limit refused) or a failed expectation";
    default:
        return "ended otherwise: " + std::to_string(reached);
    }
}

// Long enough for the sanitizer build on a busy machine; a game takes well under a second.
const int PLAY_DEADLINE_MS = 30000;
const char* const PLAY_OUTPUT = "output.txt";
const char* const PLAY_FRAME = "frame.rgba";
const std::size_t PLAY_ADDRESS_HEADROOM = std::size_t{1} << 30;

// The frame on screen, every pixel as 0xRRGGBBAA.
std::string wholeFrame() {
    std::string pixels(static_cast<std::size_t>(Window::getWidth() * Window::getHeight() * 4), '\0');
    SDL_RenderReadPixels(Window::getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), Window::getWidth() * 4);
    return pixels;
}

// As the player would: confirms the welcome message in the game's first frames; ENDED when the
// game then runs.
int confirmWelcome(const GameInspector& inspect) {
    Engine::runFrame();
    Text* option = textIn(inspect.welcomeMessage(), WELCOME_OPTION);
    if (option == nullptr) {
        return NO_WELCOME_OPTION;
    }
    pushClickMiddle(option);
    Engine::runFrame();
    return inspect.isRunning() ? ENDED : NOT_STARTED;
}

// As the player would: confirms the welcome message, lets the game run a second a frame until a
// download lies in "Stažené", keeps that frame in PLAY_FRAME and presses Escape in the real loop.
int playUntilEscape(const GameInspector& inspect) {
    if (const int started = confirmWelcome(inspect); started != ENDED) {
        return started;
    }
    const Folder* downloads = inspect.userDisk()->getRootFolder()->getFolder("Stažené");
    for (int second = 0; second < 30 && downloads->getFiles().empty(); ++second) {
        EngineInspector::setDelta(1.0);
        Engine::runFrame();
    }
    if (downloads->getFiles().empty()) {
        return NO_DOWNLOAD;
    }
    std::ofstream(PLAY_FRAME, std::ios::binary) << wholeFrame();
    testsupport::pushKey(SDL_SCANCODE_ESCAPE);
    Watchdog watchdog(10000);
    Engine::run();
    return watchdog.fired() ? ESCAPE_IGNORED : ENDED;
}

// One game as the program runs it, played by `play`, in the working directory, with its standard
// output in PLAY_OUTPUT; deleting it appends its record to results.bin. For a child process.
int playGameWith(int (*play)(const GameInspector&)) {
    const int out = open(PLAY_OUTPUT, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
        return NO_ENGINE;
    }
    close(out);
    testsupport::HeadlessEngine engine;
    if (!engine.opened()) {
        return NO_ENGINE;
    }
    // This process may have read the word lists already; the game reads its own.
    FileInspector::forgetWordLists();
    Engine::seedRandom(11);
    auto* game = new Game();
    Engine::addObject(game);
    const int reached = play(GameInspector(game));
    Engine::getRoot()->removeChild(game);
    delete game;
    return reached;
}

// One game played as the player would, to Escape (playUntilEscape), within an address space that
// no whole read of a file at its bound could fit in: a quarter of what the sparse file takes
// whole, and the endless one has no end; a game needs a small part of it. The sanitizer build
// plays without the limit (limitAddressSpace).
int playOneGame() {
    testsupport::limitAddressSpace(PLAY_ADDRESS_HEADROOM);
    return playGameWith(playUntilEscape);
}

// What a game left in its scratch directory: its output, where the pointers that "set input"
// prints and the frame rate lines are left out, its records and the frame with its download.
struct Played {
    int reached = NO_ENGINE;
    std::string output;
    std::string records;
    std::string frame;
};

std::string comparableOutput(const std::string& output) {
    std::istringstream in(output);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("set input ", 0) == 0) {
            line = "set input";
        }
        if (line.rfind("FPS: ", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

// What stands at the path in place of the file.
enum class InPlace { NOTHING, FIFO, SPARSE_4_GIB, ENDLESS_FILE, ONE_LINE_OF_60_KIB };

// /proc/self/pagemap is a regular file whose size reads 0 and which reads on and on: 8 bytes for
// every page of the reader's address space, whichever process reads it.
const char* const ENDLESS_FILE = "/proc/self/pagemap";

bool putInPlace(InPlace what, const std::string& path) {
    switch (what) {
    case InPlace::NOTHING:
        return true;
    case InPlace::FIFO:
        return mkfifo(path.c_str(), 0644) == 0;
    case InPlace::SPARSE_4_GIB: {
        std::error_code ec;
        return static_cast<bool>(std::ofstream(path)) &&
               (std::filesystem::resize_file(path, std::uintmax_t{4} << 30, ec), !ec);
    }
    case InPlace::ENDLESS_FILE:
        return symlink(ENDLESS_FILE, path.c_str()) == 0;
    case InPlace::ONE_LINE_OF_60_KIB:
        return static_cast<bool>(std::ofstream(path, std::ios::binary) << std::string(60 * 1024, 'm') << '\n');
    }
    return false;
}

// A game in a fresh scratch directory with what at path; what was put there must still be there
// afterwards, the same, as large as it was.
Played playWith(const std::string& path, InPlace what) {
    testsupport::ScratchDir scratch;
    if (path.rfind("res/", 0) == 0) {
        scratch.leaveOutOfRes(path);
    }
    struct stat before {};
    if (!putInPlace(what, path) || (what != InPlace::NOTHING && lstat(path.c_str(), &before) != 0)) {
        ADD_FAILURE() << "cannot put that at " << path;
        return {};
    }
    Played played;
    played.reached = testsupport::inChildWithin(PLAY_DEADLINE_MS, playOneGame);
    played.output = comparableOutput(bytesOf(PLAY_OUTPUT));
    played.records = readScore("results.bin");
    played.frame = bytesOf(PLAY_FRAME);
    struct stat after {};
    if (what != InPlace::NOTHING) {
        EXPECT_TRUE(lstat(path.c_str(), &after) == 0 && (after.st_mode & S_IFMT) == (before.st_mode & S_IFMT) &&
                    after.st_ino == before.st_ino && after.st_size == before.st_size)
            << path << " is no longer what was put there";
    }
    return played;
}

// The file and what takes its place, and a line that the game prints without the file (none: a
// line starting with "DIFFICULTY", which it prints with a settings file, must not come).
struct ReplacedFile {
    const char* name;
    const char* path;
    InPlace inPlace;
    const char* lineWithout;
};

void PrintTo(const ReplacedFile& c, std::ostream* os) { *os << c.name; }

class InPlaceOf : public ::testing::TestWithParam<ReplacedFile> {};

}  // namespace

// What the endless cases take for granted of this machine.
TEST(EndlessFile, IsARegularFileOfSizeZeroThatReadsPastTheBound) {
    struct stat st {};
    ASSERT_EQ(stat(ENDLESS_FILE, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    const int fd = open(ENDLESS_FILE, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // It reads whole entries of 8 bytes only.
    std::string block(TEXT_FILE_LIMIT, '\0');
    std::size_t total = 0;
    for (ssize_t n = 0; total <= TEXT_FILE_LIMIT && (n = read(fd, block.data(), block.size())) > 0;) {
        total += static_cast<std::size_t>(n);
    }
    close(fd);
    EXPECT_GT(total, TEXT_FILE_LIMIT);
}

TEST_P(InPlaceOf, GamePlaysToItsRecordAsWithoutTheFile) {
    const ReplacedFile& c = GetParam();
    const Played put = playWith(c.path, c.inPlace);
    ASSERT_EQ(put.reached, ENDED) << describePlayed(put.reached) << "\n" << put.output;
    const Played missing = playWith(c.path, InPlace::NOTHING);
    ASSERT_EQ(missing.reached, ENDED) << describePlayed(missing.reached) << "\n" << missing.output;

    EXPECT_EQ(put.output, missing.output);
    if (c.lineWithout != nullptr) {
        EXPECT_GT(testsupport::countLines(put.output, c.lineWithout), 0) << put.output;
    } else {
        EXPECT_EQ(put.output.find("DIFFICULTY"), std::string::npos) << put.output;
    }
    EXPECT_EQ(std::count(put.records.begin(), put.records.end(), '\n'), 1) << put.records;
    EXPECT_EQ(put.records, missing.records);
    // A pixel of the folder tree below its rows, in a frame 1280 wide: drawn, it is the panels' grey.
    const std::size_t treePixel = (300 * 1280 + 320) * 4;
    Uint32 shown = 0;
    if (put.frame.size() >= treePixel + 4) {
        std::memcpy(&shown, put.frame.data() + treePixel, 4);
    }
    EXPECT_EQ(shown, 0x646464FFu);
    EXPECT_TRUE(put.frame == missing.frame) << "the frame with the download differs from the one without the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, InPlaceOf,
    ::testing::Values(ReplacedFile{"SettingsByAFifo", "settings.txt", InPlace::FIFO, nullptr},
                      ReplacedFile{"SettingsByA4GiBFile", "settings.txt", InPlace::SPARSE_4_GIB, nullptr},
                      ReplacedFile{"SettingsByAnEndlessFile", "settings.txt", InPlace::ENDLESS_FILE, nullptr},
                      ReplacedFile{"NounsByAFifo", "res/files/jmena", InPlace::FIFO, "Soubor nejde otevrit"},
                      ReplacedFile{"NounsByA4GiBFile", "res/files/jmena", InPlace::SPARSE_4_GIB, "Soubor nejde otevrit"},
                      ReplacedFile{"NounsByAnEndlessFile", "res/files/jmena", InPlace::ENDLESS_FILE,
                                   "Soubor nejde otevrit"},
                      ReplacedFile{"AdjectivesByAFifo", "res/files/pridavna", InPlace::FIFO, "Soubor nejde otevrit"},
                      ReplacedFile{"AdjectivesByA4GiBFile", "res/files/pridavna", InPlace::SPARSE_4_GIB,
                                   "Soubor nejde otevrit"},
                      ReplacedFile{"AdjectivesByAnEndlessFile", "res/files/pridavna", InPlace::ENDLESS_FILE,
                                   "Soubor nejde otevrit"},
                      ReplacedFile{"PictureByAFifo", "res/folderOpen.png", InPlace::FIFO,
                                   "Error while loading res/folderOpen.png"}),
    [](const ::testing::TestParamInfo<ReplacedFile>& info) { return std::string(info.param.name); });

namespace {

std::string withoutLine(const std::string& output, const std::string& line) {
    std::istringstream in(output);
    std::string kept;
    for (std::string each; std::getline(in, each);) {
        if (each != line) {
            kept += each + "\n";
        }
    }
    return kept;
}

}  // namespace

// A word list of one line of 60 KiB is read, since it lies within the files' bound, but holds no
// word: the game names its downloads with the stand-in word as without the list, and only the
// line of a missing file is not printed.
TEST(WordListOfOneLongLine, PlaysAsWithoutTheList) {
    const std::string missingLine = "Soubor nejde otevrit";
    for (const char* path : {"res/files/jmena", "res/files/pridavna"}) {
        SCOPED_TRACE(path);
        const Played put = playWith(path, InPlace::ONE_LINE_OF_60_KIB);
        ASSERT_EQ(put.reached, ENDED) << describePlayed(put.reached) << "\n" << put.output;
        const Played missing = playWith(path, InPlace::NOTHING);
        ASSERT_EQ(missing.reached, ENDED) << describePlayed(missing.reached) << "\n" << missing.output;

        EXPECT_EQ(testsupport::countLines(put.output, missingLine), 0) << put.output;
        EXPECT_GT(testsupport::countLines(missing.output, missingLine), 0) << missing.output;
        EXPECT_EQ(put.output, withoutLine(missing.output, missingLine));
        EXPECT_EQ(std::count(put.records.begin(), put.records.end(), '\n'), 1) << put.records;
        EXPECT_EQ(put.records, missing.records);
        EXPECT_TRUE(put.frame == missing.frame) << "the frame with the download differs from the one without the list";
    }
}

// ---------------------------------------------------------------------------------------------
// Every text the player reads, reached by playing the game and compared byte for byte. Each
// text is found by its place on the screen, never by what it says, so a changed letter shows
// as a difference and not as a text that cannot be found.

namespace {

const unsigned TEXTS_SEED = 20240611;
// The time left of a task that has no deadline.
const double NO_DEADLINE_MARK = -99.0;
// The places of the ports in the firewall's grid, which follows their numbers.
const std::vector<int> EVERY_PORT = {0, 1, 2, 3, 4, 5, 6};
const int PORT_80 = 3;

class GameTextTest;

struct ShownText {
    const char* name;  // names the case
    const char* how;   // how the game is brought to the text
    std::string (*reach)(GameTextTest&);
    const char* expected;
};

void PrintTo(const ShownText& c, std::ostream* os) { *os << c.name << ": " << c.how; }

template <class T>
T* childAt(Group* group, std::size_t index) {
    if (group == nullptr) {
        return nullptr;
    }
    auto kids = childrenOf(group);
    return index < kids.size() ? dynamic_cast<T*>(kids[index]) : nullptr;
}

// The index-th text of the subtree in drawing order, or null.
Text* textAt(Object* root, std::size_t index) {
    if (root == nullptr) {
        return nullptr;
    }
    auto texts = allOf<Text>(root);
    return index < texts.size() ? texts[index] : nullptr;
}

std::string shown(const Text* text) { return text != nullptr ? text->getText() : "<no such text>"; }

std::string shownAt(Object* root, std::size_t index) { return shown(textAt(root, index)); }

class GameTextTest : public GameTest, public ::testing::WithParamInterface<ShownText> {
public:
    void SetUp() override {
        // At this pace every update brings a download and a task attempt, so a task can be
        // waited for in frames that let no time pass: no deadline, virus or breach moves then.
        std::ofstream("settings.txt") << "15\n";
        GameTest::SetUp();
        Engine::seedRandom(TEXTS_SEED);
    }

    GameInspector& game() { return *inspect; }

    // Confirms the welcome message through its one option.
    void play() {
        clickOn(textAt(inspect->welcomeMessage(), 1));
        EXPECT_TRUE(inspect->isRunning());
    }

    Group* treeMenu() { return childAt<Group>(inspect->folderManager(), 3); }

    void rightClickFolder(const std::string& name) { clickOn(textIn(inspect->folderManager(), name), true); }

    Text* downloadRow(const std::string& name) { return filepanel::rowOf(inspect->fileManager(), name); }

    File* download(const std::string& name) {
        File* f = fixtures::namedFile(name);
        EXPECT_TRUE(userFolder("Stažené")->addFile(f));
        frame();
        return f;
    }

    MessageWindow* backupResult(bool fits) {
        play();
        download("dopis.txt");
        if (fits) {
            clickOn(inspect->backupButton());
            return lastRaised();
        }
        // Two disks of one size always fit a backup; a backup disk of one byte stands in for
        // the one click.
        Disk tiny(1, "Zálohy", true);
        Disk* own = inspect->replaceBackupDisk(&tiny);
        clickOn(inspect->backupButton());
        inspect->replaceBackupDisk(own);
        return lastRaised();
    }

    MessageWindow* scanWaiting() {
        play();
        clickOn(inspect->antivirusButton());
        auto windows = allOf<MessageWindow>(inspect->antivirusManager());
        return windows.empty() ? nullptr : windows.front();
    }

    MessageWindow* scanOfThreeInfections() {
        play();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            plantVirus(userFolder("Dokumenty"), name);
        }
        return runScan();
    }

    MessageWindow* gameOver() {
        play();
        fillUserDisk();
        return inspect->gameOverWindow();
    }

    // The newest notice of the ticker that names the subject in quotes.
    std::string lastNoticeAbout(const std::string& subject) {
        std::string found = "<no notice about '" + subject + "'>";
        for (Text* notice : allOf<Text>(inspect->movingText())) {
            if (notice->getText().find("'" + subject + "'") != std::string::npos) {
                found = notice->getText();
            }
        }
        return found;
    }

    // The notice of the first download, with the file's drawn name put as <name>.
    std::string downloadNotice() {
        play();
        frame(5.0);
        const FileSet& downloads = userFolder("Stažené")->getFiles();
        if (downloads.size() != 1) {
            return "<" + std::to_string(downloads.size()) + " downloads>";
        }
        const std::string name = (*downloads.begin())->getName();
        std::string notice = lastNoticeAbout(name);
        const std::size_t at = notice.find("'" + name + "'");
        if (at != std::string::npos) {
            notice.replace(at + 1, name.size(), "<name>");
        }
        return notice;
    }

    // Opens the firewall window, clicks the icons at these places of the grid, and closes it.
    void clickPorts(const std::vector<int>& places) {
        clickOn(inspect->firewallButton());
        for (int place : places) {
            clickOn(childAt<Image>(childAt<Group>(inspect->firewallManager(), 1), 2 * static_cast<std::size_t>(place)));
        }
        clickOn(imageIn(inspect->firewallManager(), "res/close.png"));
    }

    // Runs frames that let no time pass until a task with (or without) a deadline is live.
    Task* waitForTask(bool withDeadline) {
        for (int i = 0; i < 500; ++i) {
            for (const auto& entry : TaskManagerInspector(inspect->taskManager()).tasks()) {
                if ((entry.second->timeLeft != NO_DEADLINE_MARK) == withDeadline) {
                    return entry.second;
                }
            }
            frame(0.0);
        }
        ADD_FAILURE() << "no task came";
        return nullptr;
    }

    // With every port open the first task attempt makes nothing; after it, every update attempts.
    void openEveryPortAndPassTheFirstAttempt() {
        clickPorts(EVERY_PORT);
        frame(7.0);
    }

    // The task to open port 80, then the only closed one; nothing is on record as removed, so
    // no other task with a deadline can come. Made in a frame that let no time pass.
    Task* portTask() {
        play();
        openEveryPortAndPassTheFirstAttempt();
        clickPorts({PORT_80});
        EXPECT_FALSE(inspect->firewallManager()->getPort(80).open);
        EXPECT_TRUE(TaskManagerInspector(inspect->taskManager()).deletedData().empty());
        return waitForTask(true);
    }

    // The task to restore "dopis.txt", deleted by the player and the only file on record.
    Task* restoreTask() {
        play();
        download("dopis.txt");
        Text* row = downloadRow("dopis.txt");
        if (row == nullptr) {
            return nullptr;
        }
        filepanel::pushDeleteThroughMenu(row);
        frame();
        EXPECT_EQ(TaskManagerInspector(inspect->taskManager()).deletedData().size(), 1u);
        openEveryPortAndPassTheFirstAttempt();
        return waitForTask(true);
    }

    // The task to destroy the viruses, made by the first infected download.
    Task* antivirusTask() {
        play();
        openEveryPortAndPassTheFirstAttempt();
        return waitForTask(false);
    }

    std::string nameOf(const Task* task) { return task != nullptr ? task->getName() : "<no task>"; }

    // One text of the task's row in the list (0 name, 1 gain, 2 loss, 3 time, 4 description),
    // after one second of running game has rebuilt the rows.
    std::string rowText(const Task* task, std::size_t column) {
        frame(1.0);
        std::size_t index = 0;
        const auto& tasks = TaskManagerInspector(inspect->taskManager()).tasks();
        auto it = tasks.begin();
        for (; it != tasks.end() && it->second != task; ++it) {
            ++index;
        }
        if (task == nullptr || it == tasks.end()) {
            return "<no such task>";
        }
        clickOn(inspect->tasksButton());
        return shownAt(childAt<Group>(inspect->taskManager(), 2), 5 * index + column);
    }

    // What the ticker says when the port task ends, with its port opened in time or not.
    std::string portTaskEnd(bool openedInTime) {
        const std::string name = nameOf(portTask());
        if (openedInTime) {
            clickPorts({PORT_80});
        } else {
            frame(26.0);
            frame(0.0);
        }
        return lastNoticeAbout(name);
    }

    // One of the fixed texts of the open task list (0 introduction, 1 status line, 2 close).
    std::string taskListText(std::size_t index) {
        clickOn(inspect->tasksButton());
        return shownAt(childAt<Group>(inspect->taskManager(), 1), index);
    }

    // Three downloads waiting, two documents where they belong and a picture among the videos.
    std::string statusAfterSorting() {
        play();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            download(name);
        }
        EXPECT_TRUE(userFolder("Dokumenty")->addFile(fileOf(File::TEXT, "smlouva.txt")));
        EXPECT_TRUE(userFolder("Dokumenty")->addFile(fileOf(File::TEXT, "zápis.txt")));
        EXPECT_TRUE(userFolder("Videa")->addFile(fileOf(File::IMAGE, "fotka.img")));
        return taskListText(1);
    }

    std::string score() { return shown(childAt<Text>(inspect->taskManager(), 0)); }

    // One wrongly sorted file with the right permissions: -100 points after a second of play.
    std::string scoreOfAMisplacedPicture() {
        play();
        File* photo = fileOf(File::IMAGE, "fotka.img");
        photo->setPermissions(644);
        EXPECT_TRUE(userFolder("Dokumenty")->addFile(photo));
        frame(1.0);
        return score();
    }

    std::string firewallText(std::size_t groupIndex, std::size_t textIndex) {
        play();
        clickOn(inspect->firewallButton());
        return shownAt(childAt<Group>(inspect->firewallManager(), groupIndex), textIndex);
    }

    std::string nameBoxPrompt() {
        play();
        rightClickFolder("Dokumenty");
        clickOn(textAt(treeMenu(), 0));
        auto boxes = allOf<InputDialog>(inspect->folderManager());
        return boxes.empty() ? "<no name box>" : shownAt(boxes.front(), 0);
    }

    // One item of the tree's menu for a folder the player made, compressed first if asked.
    std::string playerFolderMenuItem(std::size_t item, bool compressedFirst) {
        play();
        EXPECT_TRUE(userRoot()->addFolder(new Folder("Smlouvy")));
        frame();
        if (compressedFirst) {
            rightClickFolder("Smlouvy");
            clickOn(textAt(treeMenu(), 2));
            frame();
            EXPECT_TRUE(userRoot()->getFolder("Smlouvy")->isCompressed());
        }
        rightClickFolder("Smlouvy");
        return shownAt(treeMenu(), item);
    }

    std::string usageLine() {
        play();
        return shown(childAt<Text>(inspect->folderManager(), 2));
    }

    // One item of the file panel's menu on a download, once the download has been cut.
    std::string fileMenuItemWithClipboard(std::size_t item) {
        play();
        download("dopis.txt");
        clickOn(downloadRow("dopis.txt"), true);
        clickOn(textAt(filepanel::menuOf(inspect->fileManager()), 0));
        clickOn(downloadRow("dopis.txt"), true);
        return shownAt(filepanel::menuOf(inspect->fileManager()), item);
    }

    std::string backupFileMenuItem() {
        play();
        download("dopis.txt");
        clickOn(inspect->backupButton());
        clickOn(textAt(lastRaised(), 1));
        showBackupCopyOf("Stažené");
        clickOn(downloadRow("dopis.txt"), true);
        return shownAt(filepanel::menuOf(inspect->fileManager()), 0);
    }

    // The header of "Dokumenty" once compressed through the tree's menu.
    std::string compressedFolderHeader() {
        play();
        rightClickFolder("Dokumenty");
        clickOn(textAt(treeMenu(), 1));
        frame();
        clickOn(textIn(inspect->folderManager(), "Dokumenty"));
        return shown(filepanel::viewOf(inspect->fileManager()).header);
    }
};

const ShownText SHOWN_TEXTS[] = {
    {"WelcomeMessage", "the message the game starts behind",
     [](GameTextTest& t) { return shownAt(t.game().welcomeMessage(), 0); },
         "Vítej ve hře o bezpečnosti při práci s daty na počítači. Tvým úkolem je starat se o "
         "nezodpovědného uživatele, který nedbá na pořádek v počítači. Budeš po něm muset "
         "třídit stažené soubory do vhodných složek, čas od času zálohovat, protože tvůj "
         "uživatel tu a tam ztratí nějaký soubor a chce ho zpátky. Některé stažené soubory "
         "obsahují i virus, takže až zpozoruješ záhadně mizející, přibývající a měnící se "
         "soubory, je na čase spustit antivirus. Uživatel tě může někdy požádat o otevření "
         "portů ve firewallu, ale dej si pozor! Jakmile už uživatel port nepotřebuje zase ho zavři, "
         "aby toho někdo nezneužil. Dívej se také do seznamu aktuálních úkolů, protože se tam "
         "dozvíš, jaké úkoly máš splnit, kolik za ně dostaneš bodů a kolik můžeš ztratit, "
         "pokud je nesplníš."},
    {"WelcomeOption", "the option of the welcome message",
     [](GameTextTest& t) { return shownAt(t.game().welcomeMessage(), 1); }, "Jasně, jde se na to!"},
    {"PauseLabel", "the label over the game paused at the start",
     [](GameTextTest& t) { return t.game().pauseText()->isVisible() ? shown(t.game().pauseText()) : "<hidden>"; },
     "HRA JE POZASTAVENA"},
    {"BrowseBackupsButton", "the first button", [](GameTextTest& t) { return shown(t.game().backupDiskButton()); },
     "Procházet zálohy"},
    {"BrowseUserDiskButton", "the second button", [](GameTextTest& t) { return shown(t.game().userDiskButton()); },
     "Procházet uživatelský disk"},
    {"BackupButton", "the third button", [](GameTextTest& t) { return shown(t.game().backupButton()); },
     "Provést zálohu"},
    {"TaskListButton", "the fourth button", [](GameTextTest& t) { return shown(t.game().tasksButton()); },
     "Seznam úkolů"},
    {"FirewallButton", "the fifth button", [](GameTextTest& t) { return shown(t.game().firewallButton()); },
     "Firewall"},
    {"AntivirusButton", "the sixth button", [](GameTextTest& t) { return shown(t.game().antivirusButton()); },
     "Antivirus"},
    {"BackupDoneMessage", "a backup of a disk with one download",
     [](GameTextTest& t) { return shownAt(t.backupResult(true), 0); },
     "Všechny soubory byly zálohovány. Zálohy můžeš procházet stisknutím tlačítka 'Procházet zálohy'."},
    {"BackupDoneOption", "the option of the message of a backup made",
     [](GameTextTest& t) { return shownAt(t.backupResult(true), 1); }, "Rozumím."},
    {"BackupFailedMessage", "a backup onto a backup disk of one byte",
     [](GameTextTest& t) { return shownAt(t.backupResult(false), 0); },
     "Záloha nemohla být vytvořena, neboť není na disku dostatek volného místa."},
    {"BackupFailedOption", "the option of the message of a backup that did not fit",
     [](GameTextTest& t) { return shownAt(t.backupResult(false), 1); }, "Rozumím."},
    {"ScanWaitingMessage", "a click on Antivirus", [](GameTextTest& t) { return shownAt(t.scanWaiting(), 0); },
     "Prosím počkej, než se dokončí skenování..."},
    {"ScanResultMessage", "a scan that finds the three infected files on the disk",
     [](GameTextTest& t) { return shownAt(t.scanOfThreeInfections(), 0); },
     "Sken byl dokončen a nalezl 3 infekcí. Po přečtení zpávy máš 15 sekund na to, abys smazal napadené "
     "soubory, než se znovu aktivují v nich obsažené viry."},
    {"ScanResultOption", "the option of the scan's result",
     [](GameTextTest& t) { return shownAt(t.scanOfThreeInfections(), 1); }, "Rozumím."},
    {"GameOverMessage", "an addition that fills the user disk", [](GameTextTest& t) { return shownAt(t.gameOver(), 0); },
     "Konec hry! Tvůj uživatelský disk byl úplně zaplněn. Výsledné skóre bude uloženo."},
    {"GameOverOption", "the option of the game-over message", [](GameTextTest& t) { return shownAt(t.gameOver(), 1); },
     "Ne, už to skončilo?!"},
    {"NewFileNotice", "the first download, five seconds into the game, its name put as <name>",
     [](GameTextTest& t) { return t.downloadNotice(); }, "Byl stažen nový soubor '<name>'"},
    {"NewTaskNotice", "a task to open port 80, the only closed port",
     [](GameTextTest& t) { return t.lastNoticeAbout(t.nameOf(t.portTask())); },
     "Máš nový úkol 'Otevři port číslo 80.'"},
    {"TaskDoneNotice", "the port task's port opened in time",
     [](GameTextTest& t) { return t.portTaskEnd(true); }, "Úkol 'Otevři port číslo 80.' byl dokončen úspěšně"},
    {"TaskMissedNotice", "the port task left until its time ran out",
     [](GameTextTest& t) { return t.portTaskEnd(false); }, "Úkol 'Otevři port číslo 80.' byl dokončen neúspěšně"},
    {"RestoreTaskName", "a task made from the one file the player deleted",
     [](GameTextTest& t) { return t.nameOf(t.restoreTask()); }, "Obnov ze zálohy smazaný soubor 'dopis.txt'."},
    {"RestoreTaskDescription", "the restore task's row in the task list",
     [](GameTextTest& t) { return t.rowText(t.restoreTask(), 4); }, "Pokud soubor v záloze nemáš, nedá se nic dělat."},
    {"PortTaskName", "a task to open port 80, the only closed port",
     [](GameTextTest& t) { return t.nameOf(t.portTask()); }, "Otevři port číslo 80."},
    {"PortTaskDescription", "the port task's row in the task list",
     [](GameTextTest& t) { return t.rowText(t.portTask(), 4); },
     "Až tento úkol splníš, můžeš port zase zavřít, aby ho někdo nezneužil."},
    {"AntivirusTaskName", "the task made by the first infected download",
     [](GameTextTest& t) { return t.nameOf(t.antivirusTask()); }, "Najdi a zlikviduj všechny viry v systému."},
    {"AntivirusTaskDescription", "the antivirus task's row in the task list",
     [](GameTextTest& t) { return t.rowText(t.antivirusTask(), 4); },
     "Použij antivirus a následně smaž všechny nakažené soubory."},
    {"TaskListIntroduction", "the task list opened",
     [](GameTextTest& t) {
         t.play();
         return t.taskListText(0);
     },
     "Zde je seznam všech vašich aktuálních úkolů. Kromě těchto úkolů nezapoměňte přesouvat nově stažené soubory "
     "ze složky Stažené do jiných vhodných složek."},
    {"TaskListFirstStatus", "the task list opened before any change of the user disk",
     [](GameTextTest& t) {
         t.play();
         return t.taskListText(1);
     },
     "Aktuálně je potřeba roztřídit 0 souborů."},
    {"TaskListStatus", "three downloads waiting, two files sorted right and one wrong",
     [](GameTextTest& t) { return t.statusAfterSorting(); },
     "Aktuálně je potřeba roztřídit 3 souborů. Správně jsi roztřídil 2 souborů. Špatně jsi roztřídil 1 souborů."},
    {"TaskListClose", "the task list opened",
     [](GameTextTest& t) {
         t.play();
         return t.taskListText(2);
     },
     "Zavřít seznam"},
    {"PortTaskGain", "the port task's row", [](GameTextTest& t) { return t.rowText(t.portTask(), 1); },
     "Možný zisk: 100"},
    {"PortTaskLoss", "the port task's row", [](GameTextTest& t) { return t.rowText(t.portTask(), 2); },
     "Možná ztráta: -100"},
    {"PortTaskTimeLeft", "the port task's row one second after it came",
     [](GameTextTest& t) { return t.rowText(t.portTask(), 3); }, "Zbývající čas: 24"},
    {"AntivirusTaskGain", "the antivirus task's row", [](GameTextTest& t) { return t.rowText(t.antivirusTask(), 1); },
     "Možný zisk: 500"},
    {"AntivirusTaskLoss", "the antivirus task's row", [](GameTextTest& t) { return t.rowText(t.antivirusTask(), 2); },
     "Možná ztráta: 0"},
    {"NoDeadline", "the antivirus task's row", [](GameTextTest& t) { return t.rowText(t.antivirusTask(), 3); },
     "Na úkol máš neomezený čas."},
    {"ScoreAtStart", "the score before the game has run", [](GameTextTest& t) { return t.score(); },
     "Skóre: 00000"},
    {"NegativeScore", "a picture among the documents, a second into the game",
     [](GameTextTest& t) { return t.scoreOfAMisplacedPicture(); }, "Skóre: -0100"},
    {"FirewallHint", "the firewall window opened", [](GameTextTest& t) { return t.firewallText(0, 0); },
     "Kliknutím na port ho zavřeš nebo otevřeš."},
    {"FirstPortLabel", "the label of the first port of the firewall window",
     [](GameTextTest& t) { return t.firewallText(1, 0); }, "21 (FTP)"},
    {"LastPortLabel", "the label of the last port of the firewall window",
     [](GameTextTest& t) { return t.firewallText(1, 6); }, "25565 (Minecraft)"},
    {"NameBoxPrompt", "the first item of the tree's menu on Dokumenty",
     [](GameTextTest& t) { return t.nameBoxPrompt(); }, "Zadej název složky a stiskni Enter."},
    {"TreeMenuCreate", "the tree's menu on a folder the player made",
     [](GameTextTest& t) { return t.playerFolderMenuItem(0, false); }, "Vytvořit složku"},
    {"TreeMenuRename", "the tree's menu on a folder the player made",
     [](GameTextTest& t) { return t.playerFolderMenuItem(1, false); }, "Přejmenovat složku"},
    {"TreeMenuCompress", "the tree's menu on a folder the player made",
     [](GameTextTest& t) { return t.playerFolderMenuItem(2, false); }, "Komprimovat složku"},
    {"TreeMenuDelete", "the tree's menu on a folder the player made",
     [](GameTextTest& t) { return t.playerFolderMenuItem(3, false); }, "Smazat složku"},
    {"TreeMenuDecompress", "the tree's menu on a folder the player made and compressed",
     [](GameTextTest& t) { return t.playerFolderMenuItem(2, true); }, "Dekomprimovat složku"},
    {"TreeUsageLine", "the folder tree of the empty user disk", [](GameTextTest& t) { return t.usageLine(); },
     "Zaplnění disku: 0.00 B z 931.32 GiB (0%)"},
    {"FileMenuCut", "the file panel's menu on a download, with a file cut",
     [](GameTextTest& t) { return t.fileMenuItemWithClipboard(0); }, "Vyjmout soubor"},
    {"FileMenuPaste", "the file panel's menu on a download, with a file cut",
     [](GameTextTest& t) { return t.fileMenuItemWithClipboard(1); }, "Vložit soubor"},
    {"FileMenuDelete", "the file panel's menu on a download, with a file cut",
     [](GameTextTest& t) { return t.fileMenuItemWithClipboard(2); }, "Smazat soubor"},
    {"FileMenuCopy", "the file panel's menu on a file of a backup", [](GameTextTest& t) { return t.backupFileMenuItem(); },
     "Kopírovat soubor"},
    {"CompressedFolderHeader", "Dokumenty compressed through the tree's menu and opened",
     [](GameTextTest& t) { return t.compressedFolderHeader(); }, "Dokumenty (komprimovaná složka)"},
};

}  // namespace

TEST_P(GameTextTest, ShowsTheTextExactly) {
    EXPECT_EQ(GetParam().reach(*this), GetParam().expected) << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(Texts, GameTextTest, ::testing::ValuesIn(SHOWN_TEXTS),
                         [](const ::testing::TestParamInfo<ShownText>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Out of memory and out of descriptors: a game that runs out of memory in a frame writes its
// record before anything is torn down, and a game keeps no descriptor open while it runs.

namespace {

// The address space the process holds now, in bytes (VmSize); 0 when it cannot be read.
std::uint64_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// How far a flooded game in a child process got; FLOOD_ENDED when memory ran out and the loop
// ended by itself.
enum Flooded {
    FLOOD_ENDED = 0,
    FLOOD_NOT_STARTED = 40,
    FLOOD_NO_LIMIT,
    FLOOD_NOT_OUT_OF_MEMORY,
    FLOOD_ESCAPED,
    FLOOD_NO_EARLY_RECORD
};

std::string describeFlooded(int reached) {
    switch (reached) {
    case FLOOD_NOT_STARTED:
        return "the welcome option did not start the game";
    case FLOOD_NO_LIMIT:
        return "no address-space limit could be set";
    case FLOOD_NOT_OUT_OF_MEMORY:
        return "the loop ended, but not for want of memory";
    case FLOOD_ESCAPED:
        return "std::bad_alloc escaped the main loop";
    case FLOOD_NO_EARLY_RECORD:
        return "the record was not in results.bin when the main loop returned";
    case testsupport::CHILD_ABORTED:
        return "killed by a signal (an uncaught std::bad_alloc aborts)";
    default:
        return describePlayed(reached);
    }
}

// Room above what the process holds when the flood starts: a few seconds of flood fill it.
const std::uint64_t FLOOD_HEADROOM = 48ull * 1024 * 1024;
// Each frame lasts this long on the game's clock: every one brings a download, and the ticker
// moves 15 pixels in it, so its notices pile up.
const std::uint32_t FLOOD_FRAME_MS = 100;
const char* const OUT_OF_MEMORY_LINE = "Out of memory";

// At difficulty 20 (settings.txt) every update downloads a file and announces it on the ticker,
// which holds every notice until it has crossed the screen; under an address-space limit a
// little above what the process holds, memory runs out. The record must be in results.bin when
// the main loop returns, before the game is torn down.
int floodUntilMemoryRunsOut(const GameInspector& inspect) {
    if (confirmWelcome(inspect) != ENDED) {
        return FLOOD_NOT_STARTED;
    }
    std::uint32_t now = 0;
    EngineInspector::setClock([&now] { return now += FLOOD_FRAME_MS; });
    const rlimit limit{addressSpaceInUse() + FLOOD_HEADROOM, RLIM_INFINITY};
    if (limit.rlim_cur == FLOOD_HEADROOM || setrlimit(RLIMIT_AS, &limit) != 0) {
        return FLOOD_NO_LIMIT;
    }
    try {
        Engine::run();
    } catch (const std::bad_alloc&) {
        // Nothing is torn down: the child ends here.
        return FLOOD_ESCAPED;
    }
    EngineInspector::setClock(nullptr);
    if (!Engine::ranOutOfMemory()) {
        return FLOOD_NOT_OUT_OF_MEMORY;
    }
    const std::string early = readScore("results.bin");
    return std::count(early.begin(), early.end(), '\n') == 1 ? FLOOD_ENDED : FLOOD_NO_EARLY_RECORD;
}

}  // namespace

TEST(GameOutOfMemory, EndsTheLoopWithTheRecordWrittenFirst) {
    if (testsupport::addressSpaceReservedUpFront()) {
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, so no "
                        "address-space limit can be set a little above what the process holds";
    }
    testsupport::ScratchDir scratch;
    std::ofstream("settings.txt") << "20\n";
    const int reached =
        testsupport::inChildWithin(PLAY_DEADLINE_MS, [] { return playGameWith(floodUntilMemoryRunsOut); });
    const std::string output = bytesOf(PLAY_OUTPUT);
    // The flood's last lines tell where it stopped.
    ASSERT_EQ(reached, FLOOD_ENDED) << describeFlooded(reached) << "\n"
                                    << output.substr(output.size() - std::min<std::size_t>(output.size(), 2000));
    EXPECT_EQ(testsupport::countLines(output, OUT_OF_MEMORY_LINE), 1);
    // The record comes before the tear-down, whose last line follows it.
    EXPECT_LT(output.find(OUT_OF_MEMORY_LINE), output.find("Game has finished."));
    const std::string records = readScore("results.bin");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1) << records;
}

namespace {

// Lowers the descriptor limit so that exactly `room` descriptor numbers are free below it; false
// when it cannot be set.
bool leaveDescriptorRoom(int room) {
    int limit = 0;
    for (int free = 0; free < room; ++limit) {
        if (fcntl(limit, F_GETFD) == -1 && errno == EBADF) {
            ++free;
        }
    }
    const rlimit value{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    return setrlimit(RLIMIT_NOFILE, &value) == 0;
}

// A game played in a child process as playOneGame plays it, in a fresh scratch directory, with
// `room` descriptors free below the descriptor limit (no limit when room is below 0).
Played playWithDescriptorRoom(int room) {
    testsupport::ScratchDir scratch;
    Played played;
    played.reached = testsupport::inChildWithin(PLAY_DEADLINE_MS, [room] {
        return room < 0 || leaveDescriptorRoom(room) ? playOneGame() : NO_ENGINE;
    });
    played.output = comparableOutput(bytesOf(PLAY_OUTPUT));
    played.records = readScore("results.bin");
    played.frame = bytesOf(PLAY_FRAME);
    return played;
}

// Twice what the game opens at once (the score file, which its writer opens twice), so that a
// library's own descriptor takes nothing from it; a descriptor kept open per font size or per
// picture uses it up.
const int DESCRIPTOR_ROOM = 4;

}  // namespace

// The game keeps no descriptor of a file open while it runs (the font is read once, every picture
// and word list read whole and closed), so a low descriptor limit takes nothing from it: the same
// lines, the same frame with its download, and its record.
TEST(GameDescriptors, UnderALowLimitTheGamePlaysAsWithoutOne) {
    const Played limited = playWithDescriptorRoom(DESCRIPTOR_ROOM);
    ASSERT_EQ(limited.reached, ENDED) << describePlayed(limited.reached) << "\n" << limited.output;
    const Played free = playWithDescriptorRoom(-1);
    ASSERT_EQ(free.reached, ENDED) << describePlayed(free.reached) << "\n" << free.output;

    EXPECT_EQ(limited.output, free.output);
    EXPECT_EQ(limited.output.find("Error while"), std::string::npos) << limited.output;
    EXPECT_TRUE(limited.frame == free.frame) << "the frame with the download differs from the one without a limit";
    EXPECT_EQ(std::count(limited.records.begin(), limited.records.end(), '\n'), 1) << limited.records;
}

// ---------------------------------------------------------------------------------------------
// The record when the game cannot be torn down in order: the last words save the copy that the
// game published at the end of its last update, once, whether the main thread is saving the record
// itself, has saved it or never gets there; and they say what became of it.

TEST_F(GameTest, LastWordsSaveTheRecordTheLastFramePublishedOnce) {
    startPlaying();
    auto addSorted = [this](const std::string& name) {
        File* text = fileOf(File::TEXT, name);
        text->setPermissions(644);
        ASSERT_TRUE(userFolder("Dokumenty")->addFile(text));
    };
    addSorted("první.txt");
    frame();
    const TaskManagerInspector manager(inspect->taskManager());
    const std::string published = manager.gameResult().serialize() + "\n";
    addSorted("druhý.txt");
    ASSERT_NE(manager.gameResult().serialize() + "\n", published) << "the second file changed nothing";

    EXPECT_TRUE(inspect->taskManager()->lastWords()());
    EXPECT_EQ(readScore("results.bin"), published);
    EXPECT_TRUE(inspect->taskManager()->lastWords()());
    testsupport::CaptureStdout out;
    destroyGame();
    out.take();
    EXPECT_EQ(readScore("results.bin"), published) << "the record was saved again";
}

namespace {

const char* const EXIT_WRITTEN = "Exit during the game: its record is written and the program ends at once";
const char* const EXIT_NOT_WRITTEN = "Exit during the game: its record could not be written and the program ends at once";
const char* const OVERDUE_WRITTEN = "The game did not end in time: its record is written and the program ends at once";
// What exit is given in the cases below; the display library gives 1.
const int EXIT_STATUS = 3;

struct ExitCase {
    const char* name;
    bool scoreFileReadOnly;
    bool gameDeletedFirst;
    const char* line;  // nullptr: no exit line
    int newRecords;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// A game as the program runs it, in a child process with its output in PLAY_OUTPUT, ended by a
// call of exit as the display library makes one when the display goes away.
[[noreturn]] void exitDuringAGame(const ExitCase& c) {
    // exit runs no destructor of what lives here.
    const testsupport::LeaksIgnored leftToTheExit;
    const int out = open(PLAY_OUTPUT, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
    testsupport::HeadlessEngine engine;
    if (!engine.opened()) {
        std::exit(NO_ENGINE);
    }
    auto* game = new Game();
    Engine::addObject(game);
    Engine::runFrame();
    if (c.scoreFileReadOnly) {
        chmod("results.bin", 0444);
    }
    if (c.gameDeletedFirst) {
        Engine::getRoot()->removeChild(game);
        delete game;
    }
    std::cout.flush();
    std::exit(EXIT_STATUS);
}

class GameExit : public ::testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override { ASSERT_TRUE(writeScore("an earlier game\n", "results.bin")); }

    testsupport::ScratchDir scratch;
};

}  // namespace

TEST_P(GameExit, DuringTheGameSavesTheRecordAndSaysWhatBecameOfIt) {
    const ExitCase& c = GetParam();
    const int status = testsupport::inChildWithin(PLAY_DEADLINE_MS, [&c]() -> int { exitDuringAGame(c); });
    EXPECT_EQ(status, EXIT_STATUS) << describePlayed(status);
    const std::string output = bytesOf(PLAY_OUTPUT);
    EXPECT_EQ(testsupport::countLines(output, EXIT_WRITTEN), c.line == EXIT_WRITTEN ? 1 : 0) << output;
    EXPECT_EQ(testsupport::countLines(output, EXIT_NOT_WRITTEN), c.line == EXIT_NOT_WRITTEN ? 1 : 0) << output;
    EXPECT_EQ(testsupport::countLines(output, "Game has finished."), c.gameDeletedFirst ? 1 : 0) << output;
    const std::string records = readScore("results.bin");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 1 + c.newRecords) << records;
}

INSTANTIATE_TEST_SUITE_P(Table, GameExit,
                         ::testing::Values(ExitCase{"WhileTheGameRuns", false, false, EXIT_WRITTEN, 1},
                                           ExitCase{"WhileTheGameRunsScoreFileReadOnly", true, false, EXIT_NOT_WRITTEN, 0},
                                           ExitCase{"AfterTheGameIsGone", false, true, nullptr, 1}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

namespace {

// The score file's lock is held elsewhere this long: the game's own append waits for it.
const auto LOCK_HELD = std::chrono::milliseconds(900);

// Ends a game with Escape under a short bound; its tear-down then waits for the score file's lock
// beyond the bound.
int endAGameWhoseAppendWaits() {
    const int out = open(PLAY_OUTPUT, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
        return NO_ENGINE;
    }
    close(out);
    EngineInspector::setEndBound(std::chrono::milliseconds(200));
    testsupport::HeadlessEngine engine;
    if (!engine.opened()) {
        return NO_ENGINE;
    }
    auto* game = new Game();
    Engine::addObject(game);
    testsupport::pushKey(SDL_SCANCODE_ESCAPE);
    Engine::run();
    Engine::getRoot()->removeChild(game);
    delete game;
    return ENDED;
}

}  // namespace

// The watchdog comes while the main thread waits to append the record: its last words wait for
// that append and do not make another.
TEST(GameOverdue, WhileTheRecordIsBeingAppendedTheWatchdogWaitsForIt) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeScore("an earlier game\n", "results.bin"));
    // Another process holds the lock: a thread of this one would be forked mid-way into the game's.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t locker = fork();
    if (locker == 0) {
        const int lock = open("results.bin", O_RDWR);
        flock(lock, LOCK_EX);
        const char told = 'x';
        write(ready[1], &told, 1);
        const timespec held{0, std::chrono::nanoseconds(LOCK_HELD).count()};
        nanosleep(&held, nullptr);
        _exit(0);
    }
    close(ready[1]);
    char told = 0;
    ASSERT_EQ(read(ready[0], &told, 1), 1) << "the locker did not take the lock";
    close(ready[0]);
    const int status = testsupport::inChildWithin(PLAY_DEADLINE_MS, endAGameWhoseAppendWaits);
    waitpid(locker, nullptr, 0);
    EXPECT_EQ(status, 1) << describePlayed(status);
    const std::string output = bytesOf(PLAY_OUTPUT);
    EXPECT_EQ(testsupport::countLines(output, OVERDUE_WRITTEN), 1) << output;
    const std::string records = readScore("results.bin");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 2) << records;
}
