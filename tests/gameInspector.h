#pragma once

#include <vector>

#include "game.h"

// Read access to the game's parts for the tests (a friend of Game).
class GameInspector {
public:
    explicit GameInspector(Game* game) : g(game) {}

    Disk* userDisk() const { return g->userDisk; }
    Disk* backupDisk() const { return g->backupDisk; }
    FolderManager* folderManager() const { return g->folderManager; }
    FileManager* fileManager() const { return g->fileManager; }
    PermissionSelector* selector() const { return g->selector; }
    MovingTextManager* movingText() const { return g->movingText; }
    Text* backupDiskButton() const { return g->backupDiskButton; }
    Text* userDiskButton() const { return g->userDiskButton; }
    Text* backupButton() const { return g->backupButton; }
    Text* tasksButton() const { return g->tasksButton; }
    Text* firewallButton() const { return g->firewallButton; }
    Text* antivirusButton() const { return g->antivirusButton; }
    Text* pauseText() const { return g->pauseText; }
    MessageWindow* welcomeMessage() const { return g->welcomeMessage; }
    TaskManager* taskManager() const { return g->taskManager; }
    FirewallManager* firewallManager() const { return g->firewallManager; }
    AntivirusManager* antivirusManager() const { return g->antivirusManager; }
    bool backupShown() const { return g->backupShown; }
    bool isRunning() const { return g->isRunning; }
    bool redrawRequired() const { return g->redrawRequired; }
    double antivirusFreezeTimeout() const { return g->antivirusFreezeTimeout; }
    const std::vector<MessageWindow*>& raisedWindows() const { return g->raisedWindows; }
    bool over() const { return g->over; }
    MessageWindow* gameOverWindow() const { return g->gameOverWindow; }

    // Puts another disk in the backup disk's place and returns the one it replaces; the caller
    // puts the game's own disk back before anything can reach the stand-in.
    Disk* replaceBackupDisk(Disk* disk) {
        Disk* replaced = g->backupDisk;
        g->backupDisk = disk;
        return replaced;
    }

private:
    Game* g;
};
