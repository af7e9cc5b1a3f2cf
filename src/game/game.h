#pragma once

#include <vector>

#include "group.h"

class AntivirusManager;
class Disk;
struct DiskChange;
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
    Game();
    // Deletes everything the game made; the task manager appends the result record on the way.
    ~Game() override;

    // Hides the pause label and lets the timed work run.
    void run();
    // Shows the pause label and stops the timed work.
    void pause();
    // Runs the viruses and the task manager while the game runs, then keeps the panels in
    // step with the disks, then updates the children.
    void update() override;

private:
    // Lets the tests look inside the game without widening its interface.
    friend class GameInspector;

    Text* addButton(const char* label, double x);
    // Raises a message window with one option "code 0" that onChosen handles.
    MessageWindow* raiseMessage(const std::string& message, const std::string& option, bool resumes);
    void closeMessage(MessageWindow* window, bool resume);
    void startBackup();
    void scanCompleted(int infected);
    void gameOver();
    void userDiskChanged(const DiskChange& change);
    void backupDiskChanged(const DiskChange& change);
    // Passes a change of either disk to the panels, which let go of what it removes; the file
    // panel empties itself when the folder it shows, or one holding it, leaves its disk.
    void tellPanels(const DiskChange& change);
    // Hides the permission editor and enables the folder tree again.
    void closeSelector();
    // Closes the open editor once the file it edits has been destroyed; a moved file keeps it open.
    void closeSelectorIfItsFileIsGone();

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

    // Message windows raised while playing and not yet closed; freed with the game.
    std::vector<MessageWindow*> raisedWindows;
    // Once the disk has filled, nothing resumes the game and no second game-over window opens.
    bool over = false;
    // One of raisedWindows while it is up; null before the game over and once its option closed it.
    MessageWindow* gameOverWindow = nullptr;
    // One of raisedWindows from the click that made a backup until its message is confirmed;
    // the button does nothing meanwhile, so a double click makes one backup.
    MessageWindow* backupMessage = nullptr;
};
