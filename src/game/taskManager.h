#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk.h"
#include "gameResult.h"
#include "group.h"

class File;
class FirewallManager;
class Folder;
class Text;
class Virus;

// One task of the player. Plain class: each kind is deleted as its own kind, never through Task.
class Task {
public:
    // Takes the next id; the creator fills in the texts, points and time right afterwards.
    Task();

    bool isDone() const { return done; }
    std::string getName() const { return name; }

    static std::int32_t taskIdGenerator;

    std::int32_t id;
    std::string description;
    std::string name;
    std::int32_t pointsGain = 0;
    std::int32_t pointsLose = 0;
    // Seconds left; exactly NO_DEADLINE for a task that never runs out.
    double timeLeft = 0.0;
    bool done;

    static constexpr double NO_DEADLINE = -99.0;
};

// Restore a file removed from the user disk, recognised by its data identity.
class UndeleteTask : public Task {
public:
    explicit UndeleteTask(std::int32_t missingData);
    // Done when the change adds a file carrying the missing data.
    void check(const DiskChange& change);

    std::int32_t missingData;
};

// Open one firewall port.
class FirewallTask : public Task {
public:
    explicit FirewallTask(std::int32_t port);
    // Done once the firewall reports that port open.
    void check(const FirewallManager* firewallManager);

    std::int32_t port;
};

// Get rid of every virus that downloads brought while the task lives.
class AntivirusTask : public Task {
public:
    AntivirusTask();
    // Done when the list holds no virus any more.
    void check(const std::vector<Virus*>& viruses);
    void inc() { ++count; }
    int cnt() const { return count; }

    std::int32_t count = 1;
};

// The game's pace and score: downloads, tasks with their deadlines, firewall breaches, the
// sorting count, the task list screen and the score text. It owns its tasks; of the viruses it
// holds, the game deletes those that die and the manager those left at the end.
class TaskManager : public Group {
public:
    using TaskFunc = std::function<void(Task*)>;
    using FileFunc = std::function<void(File*)>;

    // Needs the window open for its layout; reads the difficulty from "settings.txt".
    TaskManager(Folder* dwnFolder, Folder* imgFolder, Folder* docFolder, Folder* exeFolder, Folder* vidFolder,
                FirewallManager* firewallManager);
    // Saves the result record first (saveResult). The disks must be gone already, since their
    // infected files name the viruses deleted here.
    ~TaskManager() override;

    // Appends the result record to "results.bin", once: later calls, the destructor's among them,
    // and the last words do nothing, so a game whose record had to be saved early still leaves one
    // entry. An append that runs out of memory counts as not made, and the next call tries again.
    // True when the record is in the file.
    bool saveResult();
    // Publishes the record as it stands for the last words; at a consistent point of each frame.
    void publishResult();
    // Saves the record last published, unless it was saved (or is being saved, which they wait
    // for); true when it is in the file. Safe on any thread, and after the manager is gone.
    std::function<bool()> lastWords() const;

    // One step of the timed work, once per frame of running game. The callbacks run inside
    // it and must not destroy the manager.
    void taskUpdate();
    // Every change of the user disk, delivered inside the call that made it.
    void diskChange(DiskChange change);
    // Rebuilds the rows of the list and the score text.
    void refresh();
    // Opens the list as the input root, with the rows of the last refresh.
    void show();
    // Closes the list and gives input back to the whole scene.
    void hide();
    // Whether the file carries the permissions its type should have.
    bool checkFilePermissions(const File* file) const;
    // The manager's own list: the game runs the viruses and deletes and erases the dead ones.
    std::vector<Virus*>& getViruses() { return viruses; }

    // Each replaces the callback set before; an empty one is skipped.
    void setOnNewFile(FileFunc func) { onNewFile = std::move(func); }
    void setOnNewTask(TaskFunc func) { onNewTask = std::move(func); }
    // Told while the task is still whole, before it is counted and deleted.
    void setOnTaskFinished(TaskFunc func) { onTaskFinished = std::move(func); }

    // Takes the first integer of the settings as formatted input: an empty or blank stream
    // leaves difficulty as it was, a non-number gives 0, a number out of range the nearest limit.
    static void parseDifficulty(std::istream& settings, std::int32_t& difficulty);
    // Where the waiting time of the difficulty starts (base 55000) or ends (base 75000), in
    // milliseconds; held to the 32-bit range, so the start never passes the end.
    static std::int32_t intervalBound(std::int32_t base, std::int32_t difficulty);

private:
    // Lets the tests look inside the manager without widening its interface.
    friend class TaskManagerInspector;

    // The list's fixed parts, its empty rows and the score text, laid out from the window's size.
    void buildListScreen();
    // Sets the difficulty from settings.txt and prints it, when that is a regular file.
    void loadDifficulty();
    // A waiting time in seconds drawn from the difficulty.
    double drawInterval();
    void downloadFile();
    // Gives the download a new virus, which the virus task stands for from now on.
    void infect(File* download);
    void attemptTask();
    void finishUndeleteTask();
    // Announces a finished timed task, counts its outcome and forgets it; the caller deletes it.
    void settleTimedTask(Task* task, std::int32_t& doneCounter, std::int32_t& missedCounter);
    void finishFirewallTask();
    void finishAntivirusTask();
    // True when the task is finished; otherwise counts a timed task down.
    bool checkTask(Task* task);
    void firewallCheck();
    Folder* breachFolder(int index) const;

    // Counts the sorting folders' files afresh into the result record and the status line.
    void recount();
    // An addition of the user disk: restore tasks for its data are done, and the oldest record
    // of that data is dropped.
    void fileCameBack(const DiskChange& addition);
    // The five texts of one task's row in the list, the n-th from the top at height y.
    void addTaskRow(const Task& task, int n, double y);

    void notifyNewFile(File* file);
    void notifyNewTask(Task* task);
    void notifyTaskFinished(Task* task);

    std::map<std::int32_t, Task*> tasks;  // every live task; owned through the fields below
    double nextFileDownload;
    double nextTaskTimeout;
    double nextListRefresh;
    double nextFirewallCheck;
    Folder* dwnFolder;                 // not owned
    Folder* imgFolder;                 // not owned
    Folder* docFolder;                 // not owned
    Folder* exeFolder;                 // not owned
    Folder* vidFolder;                 // not owned
    FirewallManager* firewallManager;  // not owned
    Group* tasksGroup = nullptr;       // owned
    Group* elements = nullptr;         // owned
    Text* filesTask = nullptr;         // a child of elements, which owns it
    Text* scoreText = nullptr;         // owned
    GameResult gameResult;
    // Shared with the last words, which may outlive the manager.
    std::shared_ptr<ResultKeeper> keeper = std::make_shared<ResultKeeper>();
    // Name and data of each file removed from the user disk on its own (not with its folder),
    // until it comes back or a restore task is drawn for it; oldest first.
    std::vector<std::pair<std::string, std::int32_t>> deletedData;
    std::vector<UndeleteTask*> undeleteTasks;  // owned
    FirewallTask* firewallTask = nullptr;      // owned
    std::vector<Virus*> viruses;               // the game deletes the dead, ~TaskManager the rest
    AntivirusTask* antivirusTask = nullptr;    // owned
    TaskFunc onNewTask;
    FileFunc onNewFile;
    TaskFunc onTaskFinished;
    std::int32_t difficulty = 5;
};
