#include "game.h"

#include <algorithm>
#include <cstdio>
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
#include "virus.h"
#include "window.h"

namespace {

const std::int64_t DISK_CAPACITY = 1000000000000LL;
const Color WHITE(255, 255, 255, 255);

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
    const int W = Window::getWidth();
    const int H = Window::getHeight();

    userDisk = new Disk(DISK_CAPACITY, "Uživatel", false);
    backupDisk = new Disk(DISK_CAPACITY, "Zálohy", true);
    Folder* userRoot = userDisk->getRootFolder();
    Folder* downloads = new Folder("Stažené");
    userRoot->addFolder(downloads);
    Folder* documents = new Folder("Dokumenty");
    userRoot->addFolder(documents);
    Folder* pictures = new Folder("Obrázky");
    userRoot->addFolder(pictures);
    Folder* videos = new Folder("Videa");
    userRoot->addFolder(videos);
    Folder* programs = new Folder("Programy");
    userRoot->addFolder(programs);
    downloads->unsetFlag(Folder::ALL_FLAGS);
    for (Folder* sorting : {documents, pictures, videos, programs}) {
        sorting->unsetFlag(Folder::CAN_BE_RENAMED | Folder::CAN_BE_REMOVED);
    }

    const int panelWidth = W / 2;
    folderManager = new FolderManager(panelWidth, H - 100);
    folderManager->display(userRoot);
    addChild(folderManager);
    folderManager->setOnClickFunc([this](Folder* folder) { fileManager->display(folder); });

    fileManager = new FileManager(panelWidth, H - 100);
    fileManager->setPosition(Vec2(W / 2.0, 0));
    fileManager->display(downloads);
    addChild(fileManager);
    fileManager->setOnClickFunc([this](File* file) {
        Folder* folder = file->getFolder();
        if (folder == nullptr || folder->getDisk() == nullptr || folder->getDisk()->isReadOnly()) {
            return;
        }
        folderManager->setEnabled(false);
        selector->setVisible(true);
        selector->openFile(file);
    });

    selector = new PermissionSelector();
    selector->setPosition(Vec2(W / 2.0 - 300, H / 2.0 - 192));
    selector->setVisible(false);
    addChild(selector);
    selector->setOnClickFunc([this](File* file) {
        closeSelector();
        fileManager->display(file->getFolder());
    });

    movingText = new MovingTextManager();
    movingText->setPosition(Vec2(0, H - 50));
    addChild(movingText);

    backupDiskButton = addButton("Procházet zálohy", 10);
    backupDiskButton->setOnClickFunc([this](int, int, bool) {
        // The editor works on a file of the user disk; it closes when the panels leave that disk.
        closeSelector();
        folderManager->display(backupDisk->getRootFolder());
        fileManager->display(backupDisk->getRootFolder());
        backupShown = true;
        return true;
    });
    const int w1 = backupDiskButton->getWidth();
    userDiskButton = addButton("Procházet uživatelský disk", w1 + 30);
    userDiskButton->setOnClickFunc([this, downloads](int, int, bool) {
        folderManager->display(userDisk->getRootFolder());
        fileManager->display(downloads);
        backupShown = false;
        return true;
    });
    const int w2 = userDiskButton->getWidth();
    backupButton = addButton("Provést zálohu", w1 + w2 + 60);
    backupButton->setOnClickFunc([this](int, int, bool) {
        startBackup();
        return true;
    });
    const int w3 = backupButton->getWidth();
    tasksButton = addButton("Seznam úkolů", w1 + w2 + w3 + 90);
    tasksButton->setOnClickFunc([this](int, int, bool) {
        taskManager->show();
        return true;
    });
    const int w4 = tasksButton->getWidth();
    firewallButton = addButton("Firewall", w1 + w2 + w3 + w4 + 120);
    firewallButton->setOnClickFunc([this](int, int, bool) {
        firewallManager->show();
        return true;
    });
    const int w5 = firewallButton->getWidth();
    antivirusButton = addButton("Antivirus", w1 + w2 + w3 + w4 + w5 + 150);
    antivirusButton->setOnClickFunc([this](int, int, bool) {
        antivirusManager->setOnScanComplete([this](int infected) { scanCompleted(infected); });
        antivirusManager->processFolder(userDisk->getRootFolder());
        return true;
    });

    firewallManager = new FirewallManager();
    addChild(firewallManager);
    firewallManager->addPort(Port(80, "HTTP"));
    firewallManager->addPort(Port(22, "SSH"));
    firewallManager->addPort(Port(21, "FTP"));
    firewallManager->addPort(Port(25, "SMTP"));
    firewallManager->addPort(Port(143, "IMAP"));
    firewallManager->addPort(Port(5900, "VNC"));
    firewallManager->addPort(Port(25565, "Minecraft"));

    taskManager = new TaskManager(downloads, pictures, documents, programs, videos, firewallManager);
    addChild(taskManager);
    taskManager->setOnNewFile([this](File* file) {
        movingText->addText("Byl stažen nový soubor '" + file->getName() + "'", 1, WHITE);
    });
    taskManager->setOnNewTask([this](Task* task) {
        movingText->addText("Máš nový úkol '" + task->getName() + "'", 1, WHITE);
    });
    taskManager->setOnTaskFinished([this](Task* task) {
        movingText->addText("Úkol '" + task->getName() + "' byl dokončen " +
                                (task->isDone() ? "úspěšně" : "neúspěšně"),
                            1, WHITE);
    });

    antivirusManager = new AntivirusManager();
    addChild(antivirusManager);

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

    pauseText = new Text("HRA JE POZASTAVENA", 1.2, Color(255, 100, 100, 255), 0);
    pauseText->setPosition(Vec2(W - pauseText->getWidth() - 10, 10));
    addChild(pauseText);
    pauseText->setVisible(false);

    userDisk->setOnChange([this](DiskChange change) { userDiskChanged(change); });
    backupDisk->setOnChange([this](DiskChange change) { backupDiskChanged(change); });

    pause();
}

Game::~Game() {
    delete userDisk;
    delete backupDiskButton;
    delete backupDisk;
    delete folderManager;
    delete fileManager;
    delete selector;
    delete movingText;
    delete backupButton;
    delete userDiskButton;
    delete welcomeMessage;
    delete taskManager;
    delete tasksButton;
    delete firewallManager;
    delete firewallButton;
    delete antivirusButton;
    delete antivirusManager;
    delete pauseText;
    // Windows still open when the program ends with Escape or the window's close button.
    for (MessageWindow* window : raisedWindows) {
        delete window;
    }
    std::cout << "Game has finished." << std::endl;
}

Text* Game::addButton(const char* label, double x) {
    auto* button = new Text(label, 1.0, WHITE, 0);
    addChild(button);
    button->setPosition(Vec2(x, Window::getHeight() - 100));
    return button;
}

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
    if (resume) {
        window->hide();
    } else {
        // The game-over window ends the main loop; the engine releases the input root
        // when it destroys the window.
        Engine::stop();
    }
    removeChild(window);
    if (window == gameOverWindow) {
        gameOverWindow = nullptr;
    }
    if (window == backupMessage) {
        backupMessage = nullptr;
    }
    if (resume) {
        if (over) {
            // After a game over nothing resumes: input goes back to the game-over window.
            if (gameOverWindow != nullptr) {
                gameOverWindow->show();
            }
        } else {
            run();
        }
    }
    Engine::destroyLater(window);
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
    antivirusFreezeTimeout = infected * 5.0;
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
    if (change.type == DiskChange::FOLDER_REMOVED) {
        folderManager->folderRemoved(change.folder);
    }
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
        auto& viruses = taskManager->getViruses();
        for (std::size_t i = 0; i < viruses.size();) {
            Virus* virus = viruses[i];
            if (virus->isAlive()) {
                if (antivirusFreezeTimeout < 1e-9) {
                    virus->update(userDisk->getRootFolder());
                }
                ++i;
            } else {
                delete virus;
                viruses.erase(viruses.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        taskManager->taskUpdate();
    }
    // The player's actions in this frame's input, the viruses and the breaches may have
    // destroyed the edited file; the editor closes before anything is drawn.
    closeSelectorIfItsFileIsGone();
    if (redrawRequired) {
        redrawRequired = false;
        folderManager->display(folderManager->getFolder());
        fileManager->display(fileManager->getFolder());
    }
    Group::update();
}
