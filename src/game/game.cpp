#include "game.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "antivirusManager.h"
#include "disk.h"
#include "engine.h"
#include "file.h"
#include "fileManager.h"
#include "firewallManager.h"
#include "folder.h"
#include "folderManager.h"
#include "messageWindow.h"
#include "movingTextManager.h"
#include "permissionSelector.h"
#include "taskManager.h"
#include "text.h"
#include "utils.h"
#include "virus.h"
#include "window.h"

namespace {

const std::int64_t DISK_CAPACITY = 1000000000000LL;
// A finished scan holds the viruses still for this long per infected file it found, in seconds.
const double FREEZE_PER_INFECTION = 5.0;
// Below the two panels: the row of buttons, with the ticker in its lower half.
const int BOTTOM_STRIP = 100;
const int TICKER_STRIP = 50;
// The first button stands at FIRST_BUTTON_X; each further one at the summed widths of the
// buttons before it plus BUTTON_SPACING per button before it: 20 pixels after the first, 30
// after each other.
const int FIRST_BUTTON_X = 10;
const int BUTTON_SPACING = 30;
// Every ticker notice crosses the screen once.
const int NOTICE_PASSES = 1;

// The ports of the firewall, all closed at the start; 21 is the one a breach goes through.
const struct {
    std::int32_t number;
    const char* name;
} PORTS[] = {{80, "HTTP"}, {22, "SSH"}, {21, "FTP"}, {25, "SMTP"}, {143, "IMAP"}, {5900, "VNC"}, {25565, "Minecraft"}};

const char* const WELCOME_TEXT =
    "Vítej ve hře o bezpečnosti při práci s daty na počítači. Tvým úkolem je starat se o nezodpovědného "
    "uživatele, který nedbá na pořádek v počítači. Budeš po něm muset třídit stažené soubory do vhodných "
    "složek, čas od času zálohovat, protože tvůj uživatel tu a tam ztratí nějaký soubor a chce ho zpátky. "
    "Některé stažené soubory obsahují i virus, takže až zpozoruješ záhadně mizející, přibývající a měnící "
    "se soubory, je na čase spustit antivirus. Uživatel tě může někdy požádat o otevření portů ve "
    "firewallu, ale dej si pozor! Jakmile už uživatel port nepotřebuje zase ho zavři, aby toho někdo "
    "nezneužil. Dívej se také do seznamu aktuálních úkolů, protože se tam dozvíš, jaké úkoly máš splnit, "
    "kolik za ně dostaneš bodů a kolik můžeš ztratit, pokud je nesplníš.";

}  // namespace

Game::Game() : Group("") {
    std::cout << "Game has started." << std::endl;
    const UserFolders folders = buildDisks();
    buildPanels(folders);
    buildButtons(folders.downloads);
    buildManagers(folders);
    buildMessages();
    connectDisks();
    pause();
    // Set once the game stands, so that a game whose building failed leaves nothing to call.
    Engine::setLastWords(taskManager->lastWords());
}

Game::UserFolders Game::buildDisks() {
    userDisk = new Disk(DISK_CAPACITY, "Uživatel", false);
    backupDisk = new Disk(DISK_CAPACITY, "Zálohy", true);
    Folder* userRoot = userDisk->getRootFolder();
    auto addTopFolder = [userRoot](const char* name) {
        auto* folder = new Folder(name);
        userRoot->addFolder(folder);
        return folder;
    };
    // Made in this order; the braces evaluate left to right.
    const UserFolders folders{addTopFolder("Stažené"), addTopFolder("Dokumenty"), addTopFolder("Obrázky"),
                              addTopFolder("Videa"), addTopFolder("Programy")};
    // The downloads folder can be neither renamed, removed nor compressed, the sorting folders
    // only compressed; any of them may get subfolders.
    folders.downloads->unsetFlag(Folder::ALL_FLAGS);
    for (Folder* sorting : {folders.documents, folders.pictures, folders.videos, folders.programs}) {
        sorting->unsetFlag(Folder::CAN_BE_RENAMED | Folder::CAN_BE_REMOVED);
    }
    return folders;
}

void Game::buildPanels(const UserFolders& folders) {
    const int W = Window::getWidth();
    const int H = Window::getHeight();
    const int panelWidth = W / 2;

    folderManager = new FolderManager(panelWidth, H - BOTTOM_STRIP);
    folderManager->display(userDisk->getRootFolder());
    addChild(folderManager);
    folderManager->setOnClickFunc([this](Folder* folder) { fileManager->display(folder); });

    fileManager = new FileManager(panelWidth, H - BOTTOM_STRIP);
    fileManager->setPosition(Vec2(W / 2.0, 0));
    fileManager->display(folders.downloads);
    addChild(fileManager);
    fileManager->setOnClickFunc([this](File* file) { fileClicked(file); });

    selector = new PermissionSelector();
    selector->setPosition(Vec2(W / 2.0 - 300, H / 2.0 - 192));
    selector->setVisible(false);
    addChild(selector);
    selector->setOnClickFunc([this](File* file) { permissionsWritten(file); });

    movingText = new MovingTextManager();
    movingText->setPosition(Vec2(0, H - TICKER_STRIP));
    addChild(movingText);
}

void Game::buildButtons(Folder* downloads) {
    const struct {
        const char* label;
        Text* Game::*field;
        std::function<void()> action;
    } buttons[] = {
        {"Procházet zálohy", &Game::backupDiskButton, [this] { browseBackups(); }},
        {"Procházet uživatelský disk", &Game::userDiskButton, [this, downloads] { browseUserDisk(downloads); }},
        {"Provést zálohu", &Game::backupButton, [this] { startBackup(); }},
        {"Seznam úkolů", &Game::tasksButton, [this] { taskManager->show(); }},
        {"Firewall", &Game::firewallButton, [this] { firewallManager->show(); }},
        {"Antivirus", &Game::antivirusButton, [this] { startScan(); }},
    };
    int widthsBefore = 0;
    int index = 0;
    for (const auto& spec : buttons) {
        const double x = index == 0 ? FIRST_BUTTON_X : widthsBefore + BUTTON_SPACING * index;
        auto* button = new Text(spec.label, 1.0, palette::WHITE, 0);
        addChild(button);
        button->setPosition(Vec2(x, Window::getHeight() - BOTTOM_STRIP));
        // Either button of the mouse; the click goes no further.
        button->setOnClickFunc([action = spec.action](int, int, bool) {
            action();
            return true;
        });
        this->*spec.field = button;
        widthsBefore += button->getWidth();
        ++index;
    }
}

void Game::buildManagers(const UserFolders& folders) {
    firewallManager = new FirewallManager();
    addChild(firewallManager);
    for (const auto& port : PORTS) {
        firewallManager->addPort(Port(port.number, port.name));
    }

    taskManager = new TaskManager(folders.downloads, folders.pictures, folders.documents, folders.programs,
                                  folders.videos, firewallManager);
    addChild(taskManager);
    taskManager->setOnNewFile([this](File* file) { announce("Byl stažen nový soubor '" + file->getName() + "'"); });
    taskManager->setOnNewTask([this](Task* task) { announce("Máš nový úkol '" + task->getName() + "'"); });
    taskManager->setOnTaskFinished([this](Task* task) {
        announce("Úkol '" + task->getName() + "' byl dokončen " + (task->isDone() ? "úspěšně" : "neúspěšně"));
    });

    antivirusManager = new AntivirusManager();
    addChild(antivirusManager);
}

void Game::buildMessages() {
    welcomeMessage = new MessageWindow();
    addChild(welcomeMessage);
    welcomeMessage->setMessage(WELCOME_TEXT);
    welcomeMessage->addOption("Jasně, jde se na to!", 0);
    welcomeMessage->setOnClickFunc([this](int code) {
        if (code != 0) {
            return;
        }
        welcomeMessage->hide();
        if (!over) {
            run();
        }
    });
    welcomeMessage->show();

    pauseText = new Text("HRA JE POZASTAVENA", 1.2, palette::SOFT_RED, 0);
    pauseText->setPosition(Vec2(Window::getWidth() - pauseText->getWidth() - 10, 10));
    addChild(pauseText);
    pauseText->setVisible(false);
}

void Game::connectDisks() {
    userDisk->setOnChange([this](DiskChange change) { userDiskChanged(change); });
    backupDisk->setOnChange([this](DiskChange change) { backupDiskChanged(change); });
}

Game::~Game() {
    delete userDisk;
    destroyChild(backupDiskButton);
    delete backupDisk;
    destroyChild(folderManager);
    destroyChild(fileManager);
    destroyChild(selector);
    destroyChild(movingText);
    destroyChild(backupButton);
    destroyChild(userDiskButton);
    destroyChild(welcomeMessage);
    // The task manager saves the record as the first step of its destruction. The last words
    // stay until then, so that an end at once before it still saves the record, and one during it
    // waits for it; from there on the engine has nothing left to save.
    destroyChild(taskManager);
    Engine::setLastWords(nullptr);
    destroyChild(tasksButton);
    destroyChild(firewallManager);
    destroyChild(firewallButton);
    destroyChild(antivirusButton);
    destroyChild(antivirusManager);
    destroyChild(pauseText);
    // Windows still open when the program ends with Escape or the window's close button.
    for (MessageWindow* window : raisedWindows) {
        destroyChild(window);
    }
    std::cout << "Game has finished." << std::endl;
}

void Game::fileClicked(File* file) {
    // The editor works on files of the user disk only.
    Folder* folder = file->getFolder();
    if (folder == nullptr || folder->getDisk() == nullptr || folder->onReadOnlyDisk()) {
        return;
    }
    folderManager->setEnabled(false);
    selector->setVisible(true);
    selector->openFile(file);
}

void Game::permissionsWritten(File* file) {
    closeSelector();
    fileManager->display(file->getFolder());
}

void Game::browseBackups() {
    // The editor works on a file of the user disk; it closes when the panels leave that disk.
    closeSelector();
    folderManager->display(backupDisk->getRootFolder());
    fileManager->display(backupDisk->getRootFolder());
    backupShown = true;
}

void Game::browseUserDisk(Folder* downloads) {
    folderManager->display(userDisk->getRootFolder());
    fileManager->display(downloads);
    backupShown = false;
}

void Game::startScan() {
    antivirusManager->setOnScanComplete([this](int infected) { scanCompleted(infected); });
    antivirusManager->processFolder(userDisk->getRootFolder());
}

void Game::announce(const std::string& notice) { movingText->addText(notice, NOTICE_PASSES, palette::WHITE); }

void Game::run() {
    pauseText->setVisible(false);
    isRunning = true;
}

void Game::pause() {
    pauseText->setVisible(true);
    isRunning = false;
}

MessageWindow* Game::raiseMessage(const std::string& message, const std::string& option, bool resumes) {
    auto* window = new MessageWindow();
    addChild(window);
    raisedWindows.push_back(window);
    window->setMessage(message);
    window->addOption(option, 0);
    window->setOnClickFunc([this, window, resumes](int code) {
        if (code == 0) {
            closeMessage(window, resumes);
        }
    });
    window->show();
    return window;
}

void Game::closeMessage(MessageWindow* window, bool resume) {
    auto raised = std::find(raisedWindows.begin(), raisedWindows.end(), window);
    if (raised == raisedWindows.end()) {
        // A second click on the option within the same frame: the window is already closing.
        return;
    }
    raisedWindows.erase(raised);
    if (window == gameOverWindow) {
        gameOverWindow = nullptr;
    }
    if (window == backupMessage) {
        backupMessage = nullptr;
    }
    if (resume) {
        window->hide();
        if (!over) {
            run();
        } else if (gameOverWindow != nullptr) {
            // After a game over nothing resumes: input goes back to the game-over window.
            gameOverWindow->show();
        }
    } else {
        // The game-over window ends the main loop; the engine releases the input root
        // when it destroys the window.
        Engine::stop();
    }
    // The click of the window's own option is still being dispatched.
    destroyChild(window);
}

void Game::startBackup() {
    if (backupMessage != nullptr) {
        return;
    }
    const bool made = userDisk->backup(backupDisk);
    if (backupShown) {
        folderManager->display(backupDisk->getRootFolder());
    }
    pause();
    const char* const message = made ? "Všechny soubory byly zálohovány. Zálohy můžeš procházet stisknutím "
                                       "tlačítka 'Procházet zálohy'."
                                     : "Záloha nemohla být vytvořena, neboť není na disku dostatek volného místa.";
    backupMessage = raiseMessage(message, "Rozumím.", true);
}

void Game::scanCompleted(int infected) {
    antivirusFreezeTimeout = infected * FREEZE_PER_INFECTION;
    pause();
    char message[512];
    std::snprintf(message, sizeof message,
                  "Sken byl dokončen a nalezl %d infekcí. Po přečtení zpávy máš %d sekund na to, abys smazal "
                  "napadené soubory, než se znovu aktivují v nich obsažené viry.",
                  infected, static_cast<int>(antivirusFreezeTimeout));
    raiseMessage(message, "Rozumím.", true);
}

void Game::gameOver() {
    pause();
    if (over) {
        return;
    }
    over = true;
    gameOverWindow = raiseMessage("Konec hry! Tvůj uživatelský disk byl úplně zaplněn. Výsledné skóre bude uloženo.",
                                  "Ne, už to skončilo?!", false);
}

void Game::closeSelector() {
    selector->setVisible(false);
    folderManager->setEnabled(true);
}

void Game::tellPanels(const DiskChange& change) {
    // Every record arrives while the object it names still exists: the panels drop what they
    // hold of a removed file or folder before it can be destroyed. The editor is not told: a
    // removal may be the first half of a move, and the editor follows its file wherever it goes.
    fileManager->diskChanged(change);
    folderManager->diskChanged(change);
}

void Game::closeSelectorIfItsFileIsGone() {
    if (selector->isVisible() && selector->getFile() == nullptr) {
        closeSelector();
    }
}

void Game::userDiskChanged(const DiskChange& change) {
    if (change.fullDisk) {
        gameOver();
    }
    tellPanels(change);
    if (!backupShown) {
        redrawRequired = true;
    }
    taskManager->diskChange(change);
}

void Game::backupDiskChanged(const DiskChange& change) {
    tellPanels(change);
    if (backupShown) {
        redrawRequired = true;
    }
}

void Game::update() {
    // The click that ended the game may also close a menu, which gives input back to the whole
    // scene; the game-over window takes it again before the next frame's input.
    if (gameOverWindow != nullptr && Engine::getInputRoot() == nullptr) {
        gameOverWindow->show();
    }
    if (isRunning) {
        antivirusFreezeTimeout -= Engine::getDelta();
        runViruses();
        taskManager->taskUpdate();
    }
    // The player's actions in this frame's input, the viruses and the breaches may have
    // destroyed the edited file; the editor closes before anything is drawn.
    closeSelectorIfItsFileIsGone();
    if (redrawRequired) {
        redrawPanels();
    }
    Group::update();
    // The frame's changes to the record are all made by now.
    taskManager->publishResult();
}

void Game::runViruses() {
    // The end of the list is read again at each step, and a dead virus gives its place to the next.
    auto& viruses = taskManager->getViruses();
    for (std::size_t i = 0; i < viruses.size();) {
        Virus* virus = viruses[i];
        if (!virus->isAlive()) {
            delete virus;
            viruses.erase(viruses.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (antivirusFreezeTimeout < COUNTDOWN_EPSILON) {
            virus->update(userDisk->getRootFolder());
        }
        ++i;
    }
}

void Game::redrawPanels() {
    redrawRequired = false;
    // The tree rebuilds at its own update, later in this frame; the file list at once.
    folderManager->display(folderManager->getFolder());
    fileManager->display(fileManager->getFolder());
}
