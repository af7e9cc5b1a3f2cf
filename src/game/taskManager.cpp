/*
 * Drives the game's timed events and its score. Each frame taskUpdate counts down four timers
 * (downloads, task attempts, breach checks, list refresh); when one runs out it draws the next
 * wait and does its work. Tasks are made as their concrete kind, registered by id in the map tasks
 * for the list screen and announced through the callbacks. Each frame they are checked and counted
 * down, and once finished or expired they are announced, counted into gameResult and deleted.
 * diskChange feeds in the user disk's changes: it recounts the sorted files, records removals as
 * candidates for restore tasks, and lets additions complete those tasks.
 */
#include "taskManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>

#include "callback.h"
#include "color.h"
#include "engine.h"
#include "file.h"
#include "firewallManager.h"
#include "folder.h"
#include "rectangle.h"
#include "regularFile.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"
#include "virus.h"
#include "window.h"

namespace {

// loadDifficulty reads only this; when it yields nothing, difficulty keeps its default of 5.
const char* const SETTINGS_PATH = "settings.txt";
// The keeper appends the record here, through saveResult and through the last words.
const char* const RESULTS_PATH = "results.bin";
// The port through which an intruder moves files about.
const std::int32_t FTP_PORT = 21;

// The first countdowns, in seconds of running game.
const double FIRST_DOWNLOAD = 5;
// So the first list refresh comes after 1 s, the first breach check after 3 s, the first download
// after 5 s and the first task attempt after 7 s; difficulty only shapes the waits drawn after
// these.
const double FIRST_TASK_ATTEMPT = 7;
const double FIRST_LIST_REFRESH = 1;
const double FIRST_BREACH_CHECK = 3;
// The task list and the score text are rebuilt this often, in seconds.
const double LIST_REFRESH_EVERY = 1;
// The waiting time between breach checks, in milliseconds, whatever the difficulty.
const int BREACH_CHECK_FROM = 10000;
// So breach checks come every 10 to 20 s.
const int BREACH_CHECK_TO = 20000;
// The waiting time between downloads and between task attempts, in milliseconds: from
// INTERVAL_FROM to INTERVAL_TO at difficulty 0, and INTERVAL_STEP earlier per step of difficulty.
const std::int32_t INTERVAL_FROM = 55000;
const std::int32_t INTERVAL_TO = 75000;
// Both ends move by the same step, so the window stays 20 s wide: at the default difficulty 5 it
// runs from 55000 − 25000 = 30000 to 50000 ms, and at difficulty 10 from 5000 to 25000 ms.
const std::int64_t INTERVAL_STEP = 5000;

// What each kind of task offers: the points shown as gain and loss, and its time in seconds.
struct Terms {
    std::int32_t gain;
    std::int32_t lose;
    double timeLeft;
};
// The virus task has no deadline, so it can only end by being done and never counts a loss.
const Terms ANTIVIRUS_TERMS{500, 0, Task::NO_DEADLINE};
const Terms UNDELETE_TERMS{100, -100, 45};
const Terms FIREWALL_TERMS{100, -100, 25};

// Sets what every new task shows before anything reads it.
void describe(Task* task, const std::string& name, const std::string& description, const Terms& terms) {
    task->name = name;
    task->description = description;
    task->pointsGain = terms.gain;
    task->pointsLose = terms.lose;
    // A timeLeft of exactly NO_DEADLINE keeps checkTask from counting the task down and makes its
    // row show unlimited time.
    task->timeLeft = terms.timeLeft;
}

// The columns of a task's row in the list, and its rows.
const double LIST_TOP = 100.0;
// Rows start at y = 100 and lie 60 apart, so the third row sits at 220 and its description at 243.
const double ROW_HEIGHT = 60;
const double NAME_X = 10;
const double GAIN_X = 560;
const double LOSS_X = 710;
const double TIME_X = 860;
const double DESCRIPTION_X = 23;
const double DESCRIPTION_BELOW = 23;
const double DESCRIPTION_SIZE = 0.85;

// Each sorting folder takes one type of file.
struct SortingRule {
    // recount pairs each of the four sorting folders with the one type it should hold.
    Folder* folder;
    File::Type type;
};

}  // namespace

// Shared by every kind of task, so ids rise in creation order and the id-keyed map lists tasks
// oldest first.
std::int32_t Task::taskIdGenerator = 0;

Task::Task() : id(taskIdGenerator++), done(false) {}

UndeleteTask::UndeleteTask(std::int32_t missingData) : missingData(missingData) {}

// The file is recognised by its data, not its name, so a restored copy under any name completes
// the task.
void UndeleteTask::check(const DiskChange& change) {
    if (change.type == DiskChange::FILE_ADDED && change.file != nullptr && change.file->getData() == missingData) {
        done = true;
    }
}

FirewallTask::FirewallTask(std::int32_t port) : port(port) {}

void FirewallTask::check(const FirewallManager* firewallManager) {
    // Once set, done stays true, so closing the port again after it was seen open does not undo
    // the task.
    if (firewallManager->getPort(port).open) {
        done = true;
    }
}

AntivirusTask::AntivirusTask() = default;

// The list is the manager's own, from which the game erases dead viruses; the task is done on the
// first check that finds it empty.
void AntivirusTask::check(const std::vector<Virus*>& viruses) {
    if (viruses.empty()) {
        done = true;
    }
}

TaskManager::TaskManager(Folder* dwnFolder, Folder* imgFolder, Folder* docFolder, Folder* exeFolder,
                         Folder* vidFolder, FirewallManager* firewallManager)
    : Group(""),
      dwnFolder(dwnFolder),
      imgFolder(imgFolder),
      docFolder(docFolder),
      exeFolder(exeFolder),
      vidFolder(vidFolder),
      firewallManager(firewallManager) {
    // Layout comes first and needs the window's size; the difficulty read afterwards affects only
    // the waits drawn later.
    buildListScreen();
    nextFileDownload = FIRST_DOWNLOAD;
    nextTaskTimeout = FIRST_TASK_ATTEMPT;
    nextListRefresh = FIRST_LIST_REFRESH;
    nextFirewallCheck = FIRST_BREACH_CHECK;
    loadDifficulty();
}

void TaskManager::buildListScreen() {
    const int w = Window::getWidth();
    const int h = Window::getHeight();

    // Both groups stay detached from the manager until show attaches them. scoreText is the only
    // child added here, so the score shows while the list does not.
    tasksGroup = new Group("");
    elements = new Group("");

    auto background = new Rectangle(w, h, palette::DARK_GREY);
    elements->addChild(background);

    auto introduction = new Text(
        "Zde je seznam všech vašich aktuálních úkolů. Kromě těchto úkolů nezapoměňte přesouvat nově stažené "
        "soubory ze složky Stažené do jiných vhodných složek.",
        1.0, palette::WHITE, w / 2);
    elements->addChild(introduction);

    filesTask = new Text("Aktuálně je potřeba roztřídit 0 souborů.", 1.0, palette::LIGHT_GREY, 0);
    filesTask->setPosition(Vec2(0, introduction->getHeight() + 5));
    elements->addChild(filesTask);

    auto back = new Text("Zavřít seznam", 1.0, palette::SOFT_RED, 0);
    back->setPosition(Vec2(w - back->getWidth() - 10, 0));
    // The close text hides the list again, handing input back to the whole scene.
    back->setOnClickFunc([this](int, int, bool) {
        hide();
        return true;
    });
    elements->addChild(back);

    // Placed once from the zero score, so a longer score reaches further to the right.
    scoreText = new Text("Skóre: 00000", 1.0, palette::WHITE, 0);
    scoreText->setPosition(Vec2(w - scoreText->getWidth() - 10, h - 100));
    addChild(scoreText);
}

TaskManager::~TaskManager() {
    // The record is saved before anything is torn down, while gameResult still holds the final
    // counts.
    saveResult();

    tasksGroup->removeChildren(true);
    elements->removeChildren(true);

    // The disks went first, so no file names these viruses any more.
    for (Virus* virus : viruses) {
        delete virus;
    }
    viruses.clear();

    for (UndeleteTask* task : undeleteTasks) {
        delete task;
    }
    undeleteTasks.clear();
    delete firewallTask;
    firewallTask = nullptr;
    delete antivirusTask;
    antivirusTask = nullptr;
    // Tasks were deleted through their own fields above, each as its own kind; the map owns
    // nothing and is only emptied.
    tasks.clear();

    destroyChild(tasksGroup);
    destroyChild(elements);
    destroyChild(scoreText);
}

bool TaskManager::saveResult() { return keeper->save(gameResult, RESULTS_PATH); }

void TaskManager::publishResult() { keeper->publish(gameResult); }

std::function<bool()> TaskManager::lastWords() const {
    // The lambda holds its own copy of the shared pointer, which keeps the keeper alive after the
    // manager is destroyed.
    return [keeper = keeper] { return keeper->savePublished(RESULTS_PATH); };
}

void TaskManager::parseDifficulty(std::istream& settings, std::int32_t& difficulty) {
    // Formatted input already gives each case its value.
    settings >> difficulty;
}

std::int32_t TaskManager::intervalBound(std::int32_t base, std::int32_t difficulty) {
    // Worked out in 64 bits and held to the 32-bit range, so a difficulty far out of the usual
    // 0 to 10 simply means "due at every update" (large) or "practically never" (very negative).
    const std::int64_t value = base - INTERVAL_STEP * difficulty;
    const std::int64_t low = std::numeric_limits<std::int32_t>::min();
    const std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

void TaskManager::loadDifficulty() {
    const std::optional<std::string> bytes = readRegularFile(SETTINGS_PATH, TEXT_FILE_LIMIT);
    // A missing or too large settings file leaves difficulty at its default.
    if (!bytes) {
        return;
    }
    std::istringstream settings(*bytes);
    parseDifficulty(settings, difficulty);
    std::cout << "DIFFICULTY " << difficulty << std::endl;
}

double TaskManager::drawInterval() {
    const int from = intervalBound(INTERVAL_FROM, difficulty);
    const int to = intervalBound(INTERVAL_TO, difficulty);
    // At difficulty 5 this draws from 30000 to 50000 ms, a wait of 30 to 50 s.
    return Engine::random(from, to) / 1000.0;
}

void TaskManager::taskUpdate() {
    const double delta = Engine::getDelta();

    nextFileDownload -= delta;
    // The timer is reset to a fresh wait rather than carrying the overshoot, so even a very long
    // frame fires each timer at most once.
    if (nextFileDownload <= 0) {
        nextFileDownload = drawInterval();
        downloadFile();
    }

    nextTaskTimeout -= delta;
    if (nextTaskTimeout <= 0) {
        nextTaskTimeout = drawInterval();
        attemptTask();
    }

    // These run after a possible new task, so a task made this frame gets its first check in the
    // same frame.
    finishUndeleteTask();
    finishFirewallTask();
    finishAntivirusTask();

    nextFirewallCheck -= delta;
    if (nextFirewallCheck <= 0) {
        nextFirewallCheck = Engine::random(BREACH_CHECK_FROM, BREACH_CHECK_TO) / 1000.0;
        firewallCheck();
    }

    nextListRefresh -= delta;
    if (nextListRefresh <= 0) {
        nextListRefresh = LIST_REFRESH_EVERY;
        refresh();
    }
}

void TaskManager::downloadFile() {
    File* newFile = new File();
    const FileAddition outcome = addFileTo(dwnFolder, newFile);
    // A refused file was never placed, so it is deleted before any virus or notice sees it.
    if (outcome == FileAddition::REFUSED) {
        delete newFile;
        return;
    }
    // Infection comes before the notice, so the listener sees the file already carrying its virus.
    if (drawOneInTen()) {
        infect(newFile);
    }
    notifyNewFile(newFile);
    // A download that filled the disk lies in no folder, and nobody else holds it; it goes
    // once the notice has read it.
    if (outcome == FileAddition::TAKEN_OUT) {
        delete newFile;
    }
}

void TaskManager::infect(File* download) {
    Virus* newVirus = new Virus();
    download->setVirus(newVirus);
    viruses.push_back(newVirus);
    // While a virus task lives, new viruses only raise its count: three infected downloads before
    // it is cleared give a count of 3, which finishAntivirusTask adds to virusesDefeated.
    if (antivirusTask != nullptr) {
        antivirusTask->inc();
        return;
    }
    antivirusTask = new AntivirusTask();
    describe(antivirusTask, "Najdi a zlikviduj všechny viry v systému.",
             "Použij antivirus a následně smaž všechny nakažené soubory.", ANTIVIRUS_TERMS);
    tasks[antivirusTask->id] = antivirusTask;
    notifyNewTask(antivirusTask);
}

void TaskManager::attemptTask() {
    // Chooses the kind by parity. A draw of 0 with no recorded deletion, or of 1 while a firewall
    // task lives, makes no task this time.
    const int nextTask = Engine::random(10000, 20000) % 2;
    if (nextTask == 0 && !deletedData.empty()) {
        const int i = Engine::random(0, static_cast<int>(deletedData.size()) - 1);
        const auto entry = deletedData.begin() + i;
        auto task = new UndeleteTask(entry->second);
        describe(task, "Obnov ze zálohy smazaný soubor '" + entry->first + "'.",
                 "Pokud soubor v záloze nemáš, nedá se nic dělat.", UNDELETE_TERMS);
        // The record is erased only after describe has read its name, since erasing invalidates
        // entry; erasing it keeps the same deletion from being offered twice.
        deletedData.erase(entry);
        notifyNewTask(task);
        undeleteTasks.push_back(task);
        tasks[task->id] = task;
    } else if (firewallTask == nullptr && nextTask == 1) {
        const Port p = firewallManager->getRandomClosedPort();
        // No task is made unless the port drawn has a number above 0.
        if (p.number > 0) {
            firewallTask = new FirewallTask(p.number);
            describe(firewallTask, "Otevři port číslo " + std::to_string(p.number) + ".",
                     "Až tento úkol splníš, můžeš port zase zavřít, aby ho někdo nezneužil.", FIREWALL_TERMS);
            tasks[firewallTask->id] = firewallTask;
            notifyNewTask(firewallTask);
        }
    }
}

void TaskManager::finishUndeleteTask() {
    // Settles at most one task per frame, since erasing invalidates the iterator. Tasks after the
    // settled one are neither checked nor counted down until the next frame.
    for (auto it = undeleteTasks.begin(); it != undeleteTasks.end(); ++it) {
        UndeleteTask* task = *it;
        if (!checkTask(task)) {
            continue;
        }
        settleTimedTask(task, gameResult.numUndeleteCorrect, gameResult.numUndeleteIncorrect);
        undeleteTasks.erase(it);
        delete task;
        return;
    }
}

void TaskManager::settleTimedTask(Task* task, std::int32_t& doneCounter, std::int32_t& missedCounter) {
    // The notice reads the task while it is whole and before its outcome is counted.
    notifyTaskFinished(task);
    // A task that ran out without being done counts as missed; for example, an expired firewall
    // task adds to firewallTasksIgnored.
    ++(task->isDone() ? doneCounter : missedCounter);
    tasks.erase(task->id);
}

void TaskManager::finishFirewallTask() {
    if (firewallTask == nullptr) {
        return;
    }
    // The port is checked before the deadline, so a port opened in the same frame the time ran out
    // still counts as done.
    firewallTask->check(firewallManager);
    if (!checkTask(firewallTask)) {
        return;
    }
    settleTimedTask(firewallTask, gameResult.firewallTasksDone, gameResult.firewallTasksIgnored);
    delete firewallTask;
    firewallTask = nullptr;
}

void TaskManager::finishAntivirusTask() {
    if (antivirusTask == nullptr) {
        return;
    }
    antivirusTask->check(viruses);
    if (!checkTask(antivirusTask)) {
        return;
    }
    // Announced before the count is added and before deletion, while the task is still whole.
    notifyTaskFinished(antivirusTask);
    if (antivirusTask->isDone()) {
        gameResult.virusesDefeated += antivirusTask->cnt();
    }
    tasks.erase(antivirusTask->id);
    delete antivirusTask;
    antivirusTask = nullptr;
}

bool TaskManager::checkTask(Task* task) {
    // Only the exact mark means "no deadline": a long frame (a suspended process) may carry a
    // timed task far below it, and it must still run out.
    const bool timed = task->timeLeft != Task::NO_DEADLINE;
    // Only time below 0 counts as expired, and the countdown comes after this test. A task left
    // with 0.01 s that loses 0.02 s this frame is therefore settled on the next frame's call.
    if ((timed && task->timeLeft < 0) || task->done) {
        return true;
    }
    if (timed) {
        task->timeLeft -= Engine::getDelta();
    }
    return false;
}

Folder* TaskManager::breachFolder(int index) const {
    switch (index) {
        case 0:
            return imgFolder;
        case 1:
            return vidFolder;
        case 2:
            return exeFolder;
        default:
            // Index 3, and any other value, gives the documents folder.
            return docFolder;
    }
}

void TaskManager::firewallCheck() {
    // A breach happens only when the open port drawn is 21.
    if (firewallManager->getRandomOpenPort().number != FTP_PORT) {
        return;
    }
    const int srcRand = Engine::random(0, 10000) % 4;
    int destRand = Engine::random(0, 10000) % 4;
    if (srcRand == destRand) {
        // Source and destination always differ: when both draws give 3, the destination becomes 0,
        // the image folder.
        destRand = (destRand + 1) % 4;
    }
    Folder* destFolder = breachFolder(destRand);

    File* f = findRandomFile(breachFolder(srcRand));
    if (f != nullptr) {
        moveFileTo(destFolder, f);
    }
    // Counted even when the source subtree holds no file and nothing moves.
    ++gameResult.numFirewallBreaches;
}

void TaskManager::diskChange(DiskChange change) {
    // Every change, of any type, refreshes the sorting counts first.
    recount();
    if (change.type == DiskChange::FILE_REMOVED) {
        deletedData.emplace_back(change.removedFileName, change.removedFileData);
    }
    if (change.type == DiskChange::FILE_ADDED && change.file != nullptr) {
        fileCameBack(change);
    }
}

void TaskManager::recount() {
    const SortingRule sorting[] = {
        {docFolder, File::TEXT}, {imgFolder, File::IMAGE}, {exeFolder, File::EXECUTABLE}, {vidFolder, File::VIDEO}};
    int goodFiles = 0;
    int badFiles = 0;
    int badPermissions = 0;
    for (const SortingRule& rule : sorting) {
        std::vector<File*> files;
        rule.folder->getAllFilesRecursively(files);
        for (const File* file : files) {
            // A file is judged only by the folder subtree it sits in: an image under the documents
            // folder counts as badly sorted, and files still in the downloads folder count as
            // neither.
            ++(file->getType() == rule.type ? goodFiles : badFiles);
            if (!checkFilePermissions(file)) {
                ++badPermissions;
            }
        }
    }
    gameResult.filesManagedCorrectly = goodFiles;
    gameResult.filesManagedIncorrectly = badFiles;
    gameResult.numWrongPermissions = badPermissions;
    filesTask->setText("Aktuálně je potřeba roztřídit " + std::to_string(dwnFolder->getFiles().size()) +
                       " souborů. Správně jsi roztřídil " + std::to_string(goodFiles) +
                       " souborů. Špatně jsi roztřídil " + std::to_string(badFiles) + " souborů.");
}

void TaskManager::fileCameBack(const DiskChange& addition) {
    for (UndeleteTask* task : undeleteTasks) {
        task->check(addition);
    }
    const std::int32_t data = addition.file->getData();
    // Only the oldest record with that data is dropped: two deletions of the same data need two
    // returns to clear both.
    auto oldest = std::find_if(deletedData.begin(), deletedData.end(),
                               [data](const std::pair<std::string, std::int32_t>& e) { return e.second == data; });
    if (oldest != deletedData.end()) {
        deletedData.erase(oldest);
    }
}

bool TaskManager::checkFilePermissions(const File* file) const {
    return file->getPermissions() == rightPermissions(file->getType());
}

void TaskManager::refresh() {
    tasksGroup->removeChildren(true);

    double y = LIST_TOP;
    int n = 1;
    // The map is ordered by id, so rows go oldest first and are numbered from 1.
    for (const auto& entry : tasks) {
        addTaskRow(*entry.second, n, y);
        ++n;
        y += ROW_HEIGHT;
    }

    char score[32];
    // The score is padded to five digits: 1234 shows as "Skóre: 01234".
    std::snprintf(score, sizeof(score), "Skóre: %05d", static_cast<int>(gameResult.calcScore()));
    scoreText->setText(score);
}

void TaskManager::addTaskRow(const Task& task, int n, double y) {
    auto add = [this](const std::string& text, double size, double x, double atY) {
        auto t = new Text(text, size, palette::WHITE, 0);
        t->setPosition(Vec2(x, atY));
        tasksGroup->addChild(t);
    };
    add(std::to_string(n) + ". " + task.name, 1.0, NAME_X, y);
    add("Možný zisk: " + std::to_string(task.pointsGain), 1.0, GAIN_X, y);
    add("Možná ztráta: " + std::to_string(task.pointsLose), 1.0, LOSS_X, y);
    if (task.timeLeft == Task::NO_DEADLINE) {
        add("Na úkol máš neomezený čas.", 1.0, TIME_X, y);
    } else {
        // The cast cuts toward zero, so 12.7 s left shows as 12.
        add("Zbývající čas: " + std::to_string(static_cast<long long>(task.timeLeft)), 1.0, TIME_X, y);
    }
    add(task.description, DESCRIPTION_SIZE, DESCRIPTION_X, y + DESCRIPTION_BELOW);
}

// Attaches the list's fixed parts and its rows to the manager and makes it the only receiver of
// input.
void TaskManager::show() { showModal(this, {elements, tasksGroup}); }

void TaskManager::hide() { hideModal(this, {elements, tasksGroup}); }

void TaskManager::notifyNewFile(File* file) {
    callReplaceable(onNewFile, file);
}

void TaskManager::notifyNewTask(Task* task) {
    callReplaceable(onNewTask, task);
}

void TaskManager::notifyTaskFinished(Task* task) {
    callReplaceable(onTaskFinished, task);
}
