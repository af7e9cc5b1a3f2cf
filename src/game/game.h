#pragma once

#include <string>
#include <vector>

#include "group.h"

class AntivirusManager;
class Disk;
struct DiskChange;
class File;
class FileManager;
class FirewallManager;
class Folder;
class FolderManager;
class MessageWindow;
class MovingTextManager;
class PermissionSelector;
class TaskManager;
class Text;

// The game itself: the two disks and every panel, button, window and manager of the screen.
// Built once the window is open; starts paused behind the welcome message.
class Game : public Group {
public:
    // Also makes saving the result record the engine's last words (Engine::setLastWords) until
    // the task manager has saved it in ~Game.
    Game();
    // Runs outside every pass of the main loop and deletes what the game made, each part at once,
    // then prints "Game has finished.". The disks go before the task manager: their infected files
    // tell the viruses, which the task manager deletes, that they are gone; and the task manager
    // appends the result record as it goes, so the record is written before that last line.
    ~Game() override;

    // Hides the pause label and lets the timed work run.
    void run();
    // Shows the pause label and stops the timed work.
    void pause();
    // Gives input back to the game-over window when a menu let go of it, runs the viruses and
    // the task manager while the game runs, closes the editor whose file is gone, keeps the
    // panels in step with the disks, updates the children, then publishes the result record for
    // the last words.
    void update() override;

private:
    // Lets the tests look inside the game without widening its interface.
    friend class GameInspector;

    // The five folders that the constructor makes in the user disk's root.
    struct UserFolders {
        Folder* downloads;
        Folder* documents;
        Folder* pictures;
        Folder* videos;
        Folder* programs;
    };

    // The constructor's steps, in its order, which is also the order of the game's children.
    UserFolders buildDisks();
    void buildPanels(const UserFolders& folders);
    void buildButtons(Folder* downloads);
    void buildManagers(const UserFolders& folders);
    void buildMessages();
    void connectDisks();

    // What the panels, the editor and the buttons do.
    void fileClicked(File* file);
    void permissionsWritten(File* file);
    void browseBackups();
    void browseUserDisk(Folder* downloads);
    void startBackup();
    void startScan();
    // Adds one notice to the ticker.
    void announce(const std::string& notice);

    // Raises a message window with one option, code 0, which closes it.
    MessageWindow* raiseMessage(const std::string& message, const std::string& option, bool resumes);
    void closeMessage(MessageWindow* window, bool resume);
    void scanCompleted(int infected);
    void gameOver();
    void userDiskChanged(const DiskChange& change);
    void backupDiskChanged(const DiskChange& change);
    // Passes a change of either disk to the panels, which let go of what it removes; the file
    // panel empties itself when the folder it shows, or one holding it, leaves its disk.
    void tellPanels(const DiskChange& change);
    // Runs each living virus unless a scan froze them, and deletes the dead ones.
    void runViruses();
    // One rebuild for all the redraws asked for since the last: the file list's at once, the
    // tree's at its own update later in the frame.
    void redrawPanels();
    // Hides the permission editor and enables the folder tree again.
    void closeSelector();
    // Closes the open editor once the file it edits has been destroyed; a moved file keeps it open.
    void closeSelectorIfItsFileIsGone();

    /* Owned by the game: each of these is made by the constructor and deleted by ~Game alone, in
       the order given there (the disks before the task manager). The scene objects among them are
       children of the game too, which as a Group deletes none of them. The welcome message is
       hidden but kept once confirmed; the task manager owns the tasks and deletes the viruses
       still held at the end, and the antivirus manager owns the waiting window of a scan. */
    Disk* userDisk = nullptr;
    Disk* backupDisk = nullptr;
    FolderManager* folderManager = nullptr;
    FileManager* fileManager = nullptr;
    PermissionSelector* selector = nullptr;
    MovingTextManager* movingText = nullptr;
    Text* backupDiskButton = nullptr;
    Text* userDiskButton = nullptr;
    Text* backupButton = nullptr;
    Text* tasksButton = nullptr;
    Text* firewallButton = nullptr;
    Text* antivirusButton = nullptr;
    Text* pauseText = nullptr;
    MessageWindow* welcomeMessage = nullptr;
    TaskManager* taskManager = nullptr;
    FirewallManager* firewallManager = nullptr;
    AntivirusManager* antivirusManager = nullptr;

    bool backupShown = false;
    bool isRunning = false;
    bool redrawRequired = false;
    double antivirusFreezeTimeout = 0.0;

    // Message windows raised while playing: owned by the game until their option closes them,
    // and freed with the game when the program ends while they are up.
    std::vector<MessageWindow*> raisedWindows;
    // Once the disk has filled, nothing resumes the game and no second game-over window opens.
    bool over = false;
    // Not owned: one of raisedWindows while it is up; null before the game over and once its
    // option closed it.
    MessageWindow* gameOverWindow = nullptr;
    // Not owned: one of raisedWindows from a click on the backup button, whether or not a backup
    // was made, until its message is confirmed; the button does nothing meanwhile, so a double
    // click makes one backup.
    MessageWindow* backupMessage = nullptr;
};
