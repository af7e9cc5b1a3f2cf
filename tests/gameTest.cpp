#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "antivirusManager.h"
#include "binfiles.h"
#include "disk.h"
#include "diskFixtures.h"
#include "engine.h"
#include "file.h"
#include "fileManager.h"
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
#include "testSupport.h"
#include "text.h"
#include "virus.h"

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
        ASSERT_TRUE(testsupport::openEngine());
        Image::freeCache();
        Engine::seedRandom(11);
        game = new Game();
        Engine::addObject(game);
        inspect = std::make_unique<GameInspector>(game);
    }

    void TearDown() override {
        destroyGame();
        testsupport::closeEngine();
    }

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
        Engine::setDeltaForTesting(delta);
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

    // A new file in the folder on screen, opened in the editor by a left click on its row.
    File* openInEditor(Folder* folder, const std::string& name, int permissions) {
        File* f = fixtures::namedFile(name);
        f->setPermissions(permissions);
        EXPECT_TRUE(folder->addFile(f));
        frame();
        Text* row = filepanel::rowOf(inspect->fileManager(), name);
        EXPECT_NE(row, nullptr) << name;
        if (row != nullptr) {
            filepanel::pushClickOn(row);
            frame();
        }
        return f;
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
    EXPECT_TRUE(inspect->taskManager()->getTasks().empty());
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
    const GameResult& result = inspect->taskManager()->getGameResult();
    EXPECT_EQ(result.filesManagedCorrectly, 1);
    EXPECT_EQ(result.filesManagedIncorrectly, 0);
    EXPECT_TRUE(inspect->taskManager()->getDeletedData().empty()) << "a moved file counts as deleted";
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

// The ways the file open in the editor can leave the disk while the game goes on.
enum class Departure { DeletedThroughTheMenu, ErasedAsByAVirus, FolderRemoved };

class EditorDepartureTest : public GameTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(EditorDepartureTest, ClosesTheEditor) {
    startPlaying();
    Folder* home = userFolder("Stažené");
    if (GetParam() == Departure::FolderRemoved) {
        home = new Folder("Smlouvy");
        ASSERT_TRUE(userFolder("Dokumenty")->addFolder(home));
        frame();
        clickText(inspect->folderManager(), "Smlouvy");
    }
    File* contract = openInEditor(home, "smlouva.txt", 600);
    Text* row = filepanel::rowOf(inspect->fileManager(), "smlouva.txt");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(inspect->selector()->isVisible());

    switch (GetParam()) {
    case Departure::DeletedThroughTheMenu:
        filepanel::pushDeleteThroughMenu(row);
        frame();
        EXPECT_EQ(home->getFile("smlouva.txt"), nullptr);
        break;
    case Departure::ErasedAsByAVirus:
        ASSERT_TRUE(home->removeFile("smlouva.txt"));
        delete contract;
        break;
    case Departure::FolderRemoved:
        ASSERT_TRUE(userFolder("Dokumenty")->removeFolder("Smlouvy"));
        delete home;
        EXPECT_EQ(inspect->fileManager()->getFolder(), nullptr);
        break;
    }
    EXPECT_FALSE(inspect->selector()->isVisible());
    EXPECT_TRUE(inspect->folderManager()->isEnabled());

    // Where OK lay, a click now reaches only what lies beneath; the game plays on.
    clickOn(editorPart<Image>(inspect->selector(), OK_BUTTON));
    frame(1.0);
    EXPECT_FALSE(inspect->selector()->isVisible());
    EXPECT_TRUE(inspect->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Departures, EditorDepartureTest,
                         ::testing::Values(Departure::DeletedThroughTheMenu, Departure::ErasedAsByAVirus,
                                           Departure::FolderRemoved),
                         [](const ::testing::TestParamInfo<Departure>& info) {
                             switch (info.param) {
                             case Departure::DeletedThroughTheMenu:
                                 return std::string("DeletedThroughTheMenu");
                             case Departure::ErasedAsByAVirus:
                                 return std::string("ErasedAsByAVirus");
                             case Departure::FolderRemoved:
                                 return std::string("FolderRemoved");
                             }
                             return std::string("Unknown");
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

TEST_F(GameTest, UserDiskChangesWhileBackupsAreShownReachOnlyTheTaskManager) {
    startPlaying();
    clickOn(inspect->backupDiskButton());
    File* note = fileOf(File::TEXT, "poznámka.txt");
    ASSERT_TRUE(userFolder("Dokumenty")->addFile(note));
    EXPECT_FALSE(inspect->redrawRequired());
    EXPECT_EQ(inspect->taskManager()->getGameResult().filesManagedCorrectly, 1);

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

    const GameResult& result = inspect->taskManager()->getGameResult();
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

    clickOn(inspect->userDiskButton());
    frame();
    clickText(inspect->folderManager(), "Dokumenty");
    testsupport::pushClick(960, 500, true);
    frame();
    ASSERT_TRUE(inspect->raisedWindows().empty());
    clickText(inspect->fileManager(), "Vložit soubor");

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
    ASSERT_TRUE(testsupport::openEngine(1279, 720));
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
    testsupport::closeEngine();
}
