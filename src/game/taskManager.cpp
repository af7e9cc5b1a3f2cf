#include "taskManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>

#include "color.h"
#include "engine.h"
#include "file.h"
#include "firewallManager.h"
#include "folder.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"
#include "virus.h"
#include "window.h"

namespace {

const char* const SETTINGS_PATH = "settings.txt";
const char* const RESULTS_PATH = "results.bin";
const std::int32_t FTP_PORT = 21;

const Color WHITE(255, 255, 255, 255);

}  // namespace

std::int32_t Task::taskIdGenerator = 0;

Task::Task() : id(taskIdGenerator++), done(false) {}

UndeleteTask::UndeleteTask(std::int32_t missingData) : missingData(missingData) {}

void UndeleteTask::check(const DiskChange& change) {
    if (change.type == DiskChange::FILE_ADDED && change.file != nullptr && change.file->getData() == missingData) {
        done = true;
    }
}

FirewallTask::FirewallTask(std::int32_t port) : port(port) {}

void FirewallTask::check(const FirewallManager* firewallManager) {
    if (firewallManager->getPort(port).open) {
        done = true;
    }
}

AntivirusTask::AntivirusTask() = default;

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
    const int w = Window::getWidth();
    const int h = Window::getHeight();

    tasksGroup = new Group("");
    elements = new Group("");

    auto background = new Rectangle(w, h, Color(50, 50, 50, 255));
    elements->addChild(background);

    auto introduction = new Text(
        "Zde je seznam všech vašich aktuálních úkolů. Kromě těchto úkolů nezapoměňte přesouvat nově stažené "
        "soubory ze složky Stažené do jiných vhodných složek.",
        1.0, WHITE, w / 2);
    elements->addChild(introduction);

    filesTask = new Text("Aktuálně je potřeba roztřídit 0 souborů.", 1.0, Color(200, 200, 200, 255), 0);
    filesTask->setPosition(Vec2(0, introduction->getHeight() + 5));
    elements->addChild(filesTask);

    auto back = new Text("Zavřít seznam", 1.0, Color(255, 100, 100, 255), 0);
    back->setPosition(Vec2(w - back->getWidth() - 10, 0));
    back->setOnClickFunc([this](int, int, bool) {
        hide();
        return true;
    });
    elements->addChild(back);

    // Placed once from the zero score, so a longer score reaches further to the right.
    scoreText = new Text("Skóre: 00000", 1.0, WHITE, 0);
    scoreText->setPosition(Vec2(w - scoreText->getWidth() - 10, h - 100));
    addChild(scoreText);

    nextFileDownload = 5;
    nextTaskTimeout = 7;
    nextListRefresh = 1;
    nextFirewallCheck = 3;

    loadDifficulty();
}

TaskManager::~TaskManager() {
    GameResult::appendResult(gameResult, RESULTS_PATH);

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
    tasks.clear();

    removeChildren(false);
    Engine::destroyLater(tasksGroup);
    Engine::destroyLater(elements);
    Engine::destroyLater(scoreText);
}

void TaskManager::parseDifficulty(std::istream& settings, std::int32_t& difficulty) {
    // Formatted input already gives each case its value.
    settings >> difficulty;
}

std::int32_t TaskManager::intervalBound(std::int32_t base, std::int32_t difficulty) {
    // Worked out in 64 bits and held to the 32-bit range, so a difficulty far out of the usual
    // 0 to 10 simply means "due at every update" (large) or "practically never" (very negative).
    const std::int64_t value = base - 5000 * static_cast<std::int64_t>(difficulty);
    const std::int64_t low = std::numeric_limits<std::int32_t>::min();
    const std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

void TaskManager::loadDifficulty() {
    std::ifstream settings(SETTINGS_PATH);
    if (!settings.is_open()) {
        return;
    }
    parseDifficulty(settings, difficulty);
    std::cout << "DIFFICULTY " << difficulty << std::endl;
}

double TaskManager::drawInterval() {
    const int from = intervalBound(55000, difficulty);
    const int to = intervalBound(75000, difficulty);
    return Engine::random(from, to) / 1000.0;
}

void TaskManager::taskUpdate() {
    const double delta = Engine::getDelta();

    nextFileDownload -= delta;
    if (nextFileDownload <= 0) {
        nextFileDownload = drawInterval();
        downloadFile();
    }

    nextTaskTimeout -= delta;
    if (nextTaskTimeout <= 0) {
        nextTaskTimeout = drawInterval();
        attemptTask();
    }

    finishUndeleteTask();
    finishFirewallTask();
    finishAntivirusTask();

    nextFirewallCheck -= delta;
    if (nextFirewallCheck <= 0) {
        nextFirewallCheck = Engine::random(10000, 20000) / 1000.0;
        firewallCheck();
    }

    nextListRefresh -= delta;
    if (nextListRefresh <= 0) {
        nextListRefresh = 1;
        refresh();
    }
}

void TaskManager::downloadFile() {
    File* newFile = new File();
    if (!dwnFolder->addFile(newFile)) {
        delete newFile;
        return;
    }
    // An addition that filled the disk was taken out again at once, and no folder owns the
    // file now; it is freed once the notice below has read it.
    const bool takenOut = newFile->getFolder() == nullptr;

    if (Engine::random(0, 1000000) > 900000) {
        Virus* newVirus = new Virus();
        newFile->setVirus(newVirus);
        viruses.push_back(newVirus);
        if (antivirusTask != nullptr) {
            antivirusTask->inc();
        } else {
            antivirusTask = new AntivirusTask();
            antivirusTask->name = "Najdi a zlikviduj všechny viry v systému.";
            antivirusTask->description = "Použij antivirus a následně smaž všechny nakažené soubory.";
            antivirusTask->pointsGain = 500;
            antivirusTask->pointsLose = 0;
            antivirusTask->timeLeft = Task::NO_DEADLINE;
            tasks[antivirusTask->id] = antivirusTask;
            notifyNewTask(antivirusTask);
        }
    }

    notifyNewFile(newFile);
    if (takenOut) {
        delete newFile;
    }
}

void TaskManager::attemptTask() {
    const int nextTask = Engine::random(10000, 20000) % 2;
    if (nextTask == 0 && !deletedData.empty()) {
        const int i = Engine::random(0, static_cast<int>(deletedData.size()) - 1);
        const auto entry = deletedData.begin() + i;
        auto task = new UndeleteTask(entry->second);
        task->name = "Obnov ze zálohy smazaný soubor '" + entry->first + "'.";
        task->description = "Pokud soubor v záloze nemáš, nedá se nic dělat.";
        task->pointsGain = 100;
        task->pointsLose = -100;
        task->timeLeft = 45;
        deletedData.erase(entry);
        notifyNewTask(task);
        undeleteTasks.push_back(task);
        tasks[task->id] = task;
    } else if (firewallTask == nullptr && nextTask == 1) {
        const Port p = firewallManager->getRandomClosedPort();
        if (p.number > 0) {
            firewallTask = new FirewallTask(p.number);
            firewallTask->name = "Otevři port číslo " + std::to_string(p.number) + ".";
            firewallTask->description = "Až tento úkol splníš, můžeš port zase zavřít, aby ho někdo nezneužil.";
            firewallTask->pointsGain = 100;
            firewallTask->pointsLose = -100;
            firewallTask->timeLeft = 25;
            tasks[firewallTask->id] = firewallTask;
            notifyNewTask(firewallTask);
        }
    }
}

void TaskManager::finishUndeleteTask() {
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
    ++(task->isDone() ? doneCounter : missedCounter);
    tasks.erase(task->id);
}

void TaskManager::finishFirewallTask() {
    if (firewallTask == nullptr) {
        return;
    }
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
            return docFolder;
    }
}

void TaskManager::firewallCheck() {
    if (firewallManager->getRandomOpenPort().number != FTP_PORT) {
        return;
    }
    const int srcRand = Engine::random(0, 10000) % 4;
    int destRand = Engine::random(0, 10000) % 4;
    if (srcRand == destRand) {
        destRand = (destRand + 1) % 4;
    }
    Folder* destFolder = breachFolder(destRand);

    File* f = findRandomFile(breachFolder(srcRand));
    if (f != nullptr) {
        Folder* from = f->getFolder();
        if (from->removeFile(f->getName())) {
            if (!destFolder->addFile(f)) {
                from->addFile(f);
            }
            // Left in no folder only when an addition filled the disk and was taken out again.
            if (f->getFolder() == nullptr) {
                delete f;
            }
        }
    }
    ++gameResult.numFirewallBreaches;
}

void TaskManager::diskChange(DiskChange change) {
    struct SortingFolder {
        Folder* folder;
        File::Type type;
    };
    const SortingFolder sorting[] = {
        {docFolder, File::TEXT}, {imgFolder, File::IMAGE}, {exeFolder, File::EXECUTABLE}, {vidFolder, File::VIDEO}};

    int goodFiles = 0;
    int badFiles = 0;
    int badPermissions = 0;
    for (const SortingFolder& s : sorting) {
        std::vector<File*> files;
        s.folder->getAllFilesRecursively(files);
        for (const File* file : files) {
            if (file->getType() == s.type) {
                ++goodFiles;
            } else {
                ++badFiles;
            }
            if (!checkFilePermissions(file)) {
                ++badPermissions;
            }
        }
    }

    const std::string status = "Aktuálně je potřeba roztřídit " + std::to_string(dwnFolder->getFiles().size()) +
                               " souborů. Správně jsi roztřídil " + std::to_string(goodFiles) +
                               " souborů. Špatně jsi roztřídil " + std::to_string(badFiles) + " souborů.";
    gameResult.filesManagedCorrectly = goodFiles;
    gameResult.filesManagedIncorrectly = badFiles;
    gameResult.numWrongPermissions = badPermissions;
    filesTask->setText(status);

    if (change.type == DiskChange::FILE_REMOVED) {
        deletedData.emplace_back(change.removedFileName, change.removedFileData);
    }
    if (change.type != DiskChange::FILE_ADDED || change.file == nullptr) {
        return;
    }
    for (UndeleteTask* task : undeleteTasks) {
        task->check(change);
    }
    const std::int32_t data = change.file->getData();
    auto oldest = std::find_if(deletedData.begin(), deletedData.end(),
                               [data](const std::pair<std::string, std::int32_t>& e) { return e.second == data; });
    if (oldest != deletedData.end()) {
        deletedData.erase(oldest);
    }
}

bool TaskManager::checkFilePermissions(const File* file) const {
    const int right = file->getType() == File::EXECUTABLE ? 755 : 644;
    return file->getPermissions() == right;
}

void TaskManager::refresh() {
    tasksGroup->removeChildren(true);

    auto addRow = [this](const std::string& text, double size, double x, double y) {
        auto t = new Text(text, size, WHITE, 0);
        t->setPosition(Vec2(x, y));
        tasksGroup->addChild(t);
    };

    double y = 100.0;
    int n = 1;
    for (const auto& entry : tasks) {
        const Task* task = entry.second;
        addRow(std::to_string(n) + ". " + task->name, 1.0, 10, y);
        ++n;
        addRow("Možný zisk: " + std::to_string(task->pointsGain), 1.0, 560, y);
        addRow("Možná ztráta: " + std::to_string(task->pointsLose), 1.0, 710, y);
        if (task->timeLeft == Task::NO_DEADLINE) {
            addRow("Na úkol máš neomezený čas.", 1.0, 860, y);
        } else {
            addRow("Zbývající čas: " + std::to_string(static_cast<long long>(task->timeLeft)), 1.0, 860, y);
        }
        addRow(task->description, 0.85, 23, y + 23);
        y += 60;
    }

    char score[32];
    std::snprintf(score, sizeof(score), "Skóre: %05d", static_cast<int>(gameResult.calcScore()));
    scoreText->setText(score);
}

void TaskManager::show() {
    addChild(elements);
    addChild(tasksGroup);
    Engine::setInputRoot(this);
}

void TaskManager::hide() {
    removeChild(elements);
    removeChild(tasksGroup);
    Engine::setInputRoot(nullptr);
}

void TaskManager::notifyNewFile(File* file) {
    if (onNewFile) {
        onNewFile(file);
    }
}

void TaskManager::notifyNewTask(Task* task) {
    if (onNewTask) {
        onNewTask(task);
    }
}

void TaskManager::notifyTaskFinished(Task* task) {
    if (onTaskFinished) {
        onTaskFinished(task);
    }
}
