#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "binfiles.h"
#include "disk.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "fileManager.h"
#include "fileManagerInspector.h"
#include "folder.h"
#include "folderManager.h"
#include "folderManagerInspector.h"
#include "game.h"
#include "gameInspector.h"
#include "group.h"
#include "image.h"
#include "input.h"
#include "inputInspector.h"
#include "inputDialog.h"
#include "messageWindow.h"
#include "movingTextManager.h"
#include "permissionSelector.h"
#include "rectangle.h"
#include "taskManager.h"
#include "taskManagerInspector.h"
#include "testSupport.h"
#include "text.h"
#include "virus.h"
#include "virusInspector.h"
#include "window.h"

// A long headless run of the whole game under random input: after every frame the disk model,
// the viruses' counts, the panels' references and the pause rule are checked.
namespace {

using testsupport::childrenOf;

// Game time of the whole run by default; KORVELIN_SOAK_SECONDS overrides it.
constexpr double DEFAULT_SOAK_SECONDS = 1800.0;
constexpr unsigned DEFAULT_SEED = 20250303;
// Frames of 0.1 to 0.3 s: the software renderer's blits make up nearly all of a frame's cost,
// so half an hour of game fits into about nine thousand frames.
constexpr double MIN_FRAME_SECONDS = 0.1;
constexpr double MAX_FRAME_SECONDS = 0.3;
// Once in a while a frame stalls, as when the window is dragged.
constexpr double STALL_CHANCE = 0.005;
// A game that is not over after this much game time is ended the way closing the window does.
constexpr double MIN_GAME_SECONDS = 480.0;
constexpr double MAX_GAME_SECONDS = 960.0;
// Frames that the game-over window may stay open under random clicks before the run fails.
constexpr long GAME_OVER_PATIENCE = 3000;
// Running game between two top-ups of the ballast that keeps the disk nearly full.
constexpr double BALLAST_SECONDS = 20.0;
const char* const DOWNLOAD_NOTICE = "Byl stažen nový soubor '";
const char* const RESULTS = "results.bin";

double envNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const double parsed = std::strtod(value, &end);
    return end != value && parsed > 0 ? parsed : fallback;
}

std::string describeFile(const File* f) { return "'" + f->getName() + "'"; }
std::string describeFolder(const Folder* f) { return "'" + f->getName() + "'"; }

// The window rectangle of a drawable, clipped to the window; false when nothing of it shows.
bool boundsOf(Clickable* c, int& x, int& y, int& w, int& h) {
    w = 0;
    h = 0;
    if (auto* text = dynamic_cast<Text*>(c)) {
        w = text->getWidth();
        h = text->getHeight();
    } else if (auto* image = dynamic_cast<Image*>(c)) {
        w = image->getWidth();
        h = image->getHeight();
    } else if (auto* rect = dynamic_cast<Rectangle*>(c)) {
        w = rect->getWidth();
        h = rect->getHeight();
    }
    const Vec2 at = c->getCombinedPosition();
    const int left = std::max(0, static_cast<int>(at.getX()));
    const int top = std::max(0, static_cast<int>(at.getY()));
    const int right = std::min(Window::getWidth(), static_cast<int>(at.getX()) + w);
    const int bottom = std::min(Window::getHeight(), static_cast<int>(at.getY()) + h);
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return w > 0 && h > 0;
}

struct Target {
    int x, y, w, h;
    // Texts carry most of the game's actions (rows, buttons, menu items, options), backgrounds few.
    int weight;
};

// Everything on screen that may take a click in the subtree that input reaches now.
void collectTargets(Object* o, std::vector<Target>& out) {
    if (!o->isVisible() || !o->isEnabled()) {
        return;
    }
    if (auto* group = dynamic_cast<Group*>(o)) {
        for (Object* child : childrenOf(group)) {
            collectTargets(child, out);
        }
    } else if (auto* c = dynamic_cast<Clickable*>(o)) {
        Target t{};
        t.weight = dynamic_cast<Text*>(c) != nullptr ? 4 : dynamic_cast<Image*>(c) != nullptr ? 2 : 1;
        if (boundsOf(c, t.x, t.y, t.w, t.h)) {
            out.push_back(t);
        }
    }
}

// The random player: real SDL events from its own generator, some aimed at what is on screen,
// many thrown anywhere. Never Escape and never a quit, which would end the program.
class Player {
public:
    explicit Player(unsigned seed) : rng(seed) {}

    // Queues this frame's events; the next Engine::runFrame delivers them.
    void act() {
        Object* scope = Engine::getInputRoot() != nullptr ? Engine::getInputRoot() : Engine::getRoot();
        if (dynamic_cast<InputDialog*>(scope) != nullptr && typeIntoNameBox()) {
            return;
        }
        const int roll = uniform(0, 99);
        if (roll < 25) {
            return;
        }
        // In a menu or a window most stray clicks would only close it again: aim more of them.
        const bool modal = scope != Engine::getRoot();
        if (roll < 55 || (roll < 70 && modal && chance(0.8))) {
            clickTarget(scope, !modal && chance(0.4));
        } else if (roll < 70) {
            click(uniform(0, Window::getWidth() - 1), uniform(0, Window::getHeight() - 1), chance(0.35));
        } else if (roll < 77) {
            pointSomewhere(scope);
        } else if (roll < 85) {
            pointSomewhere(scope);
            testsupport::pushWheel(chance(0.5) ? uniform(1, 3) : -uniform(1, 3));
        } else if (roll < 93) {
            testsupport::pushKey(randomKey());
        } else {
            testsupport::pushText(randomText());
        }
    }

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }

    // With the name box open, mostly types, corrects and confirms; false leaves it to the rest.
    bool typeIntoNameBox() {
        const int roll = uniform(0, 99);
        if (roll < 35) {
            testsupport::pushText(randomText());
        } else if (roll < 50) {
            testsupport::pushKey(SDL_SCANCODE_BACKSPACE);
        } else if (roll < 70) {
            testsupport::pushKey(SDL_SCANCODE_RETURN);
        } else {
            return false;
        }
        return true;
    }

    void click(int x, int y, bool right) {
        testsupport::pushMotion(x, y);
        testsupport::pushClick(x, y, right);
        testsupport::pushRelease(x, y, right);
    }

    bool pickTarget(Object* scope, int& x, int& y) {
        std::vector<Target> targets;
        collectTargets(scope, targets);
        if (targets.empty()) {
            return false;
        }
        std::vector<int> weights;
        for (const Target& t : targets) {
            weights.push_back(t.weight);
        }
        const Target& t = targets[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(rng)];
        x = t.x + uniform(0, t.w - 1);
        y = t.y + uniform(0, t.h - 1);
        return true;
    }

    void clickTarget(Object* scope, bool right) {
        int x = 0;
        int y = 0;
        if (pickTarget(scope, x, y)) {
            click(x, y, right);
        }
    }

    void pointSomewhere(Object* scope) {
        int x = uniform(0, Window::getWidth() - 1);
        int y = uniform(0, Window::getHeight() - 1);
        if (chance(0.5)) {
            pickTarget(scope, x, y);
        }
        testsupport::pushMotion(x, y);
    }

    SDL_Scancode randomKey() {
        static const SDL_Scancode KEYS[] = {
            SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_A,     SDL_SCANCODE_Z,
            SDL_SCANCODE_1,         SDL_SCANCODE_SPACE,  SDL_SCANCODE_TAB,   SDL_SCANCODE_DELETE,
            SDL_SCANCODE_LEFT,      SDL_SCANCODE_DOWN,   SDL_SCANCODE_F1,    SDL_SCANCODE_KP_ENTER,
        };
        return KEYS[uniform(0, static_cast<int>(sizeof(KEYS) / sizeof(KEYS[0])) - 1)];
    }

    // A few characters, Czech letters and one outside the 16-bit range among them.
    std::string randomText() {
        static const char* const PIECES[] = {"a", "Z", "7", " ", ".", "-", "ě", "š", "č", "ř",
                                             "ž", "ý", "á", "í", "ů", "Ň", "€", "😀", "/", "%s"};
        std::string text;
        const int count = uniform(1, 4);
        for (int i = 0; i < count; ++i) {
            text += PIECES[uniform(0, static_cast<int>(sizeof(PIECES) / sizeof(PIECES[0])) - 1)];
        }
        return text;
    }

    std::mt19937 rng;
};

// What the trees of both disks hold at the end of a frame.
struct TreeScan {
    std::unordered_set<const Folder*> folders;
    std::unordered_set<const File*> files;
    std::unordered_map<const Virus*, std::pair<int, int>> infections;  // files, active files
    std::int64_t userSize = 0;
    std::string fault;

    void breach(const std::string& what) {
        if (fault.empty()) {
            fault = what;
        }
    }

    void walk(const Folder* folder, const Disk* disk) {
        folders.insert(folder);
        if (folder->getDisk() != disk) {
            breach("folder " + describeFolder(folder) + " does not name the disk that holds it");
        }
        for (const File* file : folder->getFiles()) {
            if (file->getFolder() != folder) {
                breach("file " + describeFile(file) + " does not name the folder " + describeFolder(folder) +
                       " that holds it");
            }
            if (file->isCompressed() != folder->isCompressed()) {
                breach("file " + describeFile(file) + " is not compressed like its folder " + describeFolder(folder));
            }
            files.insert(file);
            const VirusState& state = file->getVirusState();
            if (state.virus != nullptr) {
                auto& count = infections[state.virus];
                count.first += 1;
                count.second += state.active ? 1 : 0;
            } else if (state.active) {
                breach("clean file " + describeFile(file) + " counts as an active infection");
            }
        }
        for (const Folder* sub : folder->getFolders()) {
            if (sub->getParent() != folder) {
                breach("folder " + describeFolder(sub) + " does not name its parent " + describeFolder(folder));
            }
            walk(sub, disk);
        }
    }

    void scanDisk(const Disk* disk) {
        const Folder* root = disk->getRootFolder();
        if (root->getParent() != nullptr) {
            breach("the root folder " + describeFolder(root) + " has a parent");
        }
        walk(root, disk);
    }

    bool hasFile(const File* f) const { return files.count(f) != 0; }
    bool hasFolder(const Folder* f) const { return folders.count(f) != 0; }
};

// The figures of one run, printed as its summary line. The viruses are counted afterwards from
// the "virus created N" lines, one per virus made.
struct Figures {
    long frames = 0;
    double gameSeconds = 0.0;     // the deltas fed to the frames
    double runningSeconds = 0.0;  // of frames that began with the game running, not paused
    int games = 0;
    int fullDisks = 0;  // games ended by the game-over window's own option
    int downloads = 0;  // ticker notices of downloads that "Stažené" took
    int backups = 0;    // backups made: folders new in the backup disk's root after a frame
    int tasks = 0;      // task ids taken, one per task of any kind
};

// Counts what appeared between two frames: downloads by the ticker's notices of them, backups
// by the folders that arrived in the backup disk's root.
class Watch {
public:
    void look(GameInspector& g, Figures& figures) {
        std::unordered_set<const Object*> nowNotices;
        for (Object* o : childrenOf(g.movingText())) {
            nowNotices.insert(o);
            auto* notice = dynamic_cast<Text*>(o);
            if (notices.count(o) == 0 && notice != nullptr && notice->getText().rfind(DOWNLOAD_NOTICE, 0) == 0) {
                figures.downloads += 1;
            }
        }
        notices.swap(nowNotices);
        std::unordered_set<const Folder*> nowBackups;
        for (const Folder* f : g.backupDisk()->getRootFolder()->getFolders()) {
            nowBackups.insert(f);
            if (backups.count(f) == 0) {
                figures.backups += 1;
            }
        }
        backups.swap(nowBackups);
    }

private:
    std::unordered_set<const Object*> notices;
    std::unordered_set<const Folder*> backups;
};

// The model's invariants after a frame; the first breach, or "" when everything holds.
class ModelCheck {
public:
    std::string check(GameInspector& g) {
        TreeScan scan;
        scan.scanDisk(g.userDisk());
        scan.userSize = g.userDisk()->getRootFolder()->getSize();
        scan.scanDisk(g.backupDisk());
        std::string fault = scan.fault;
        if (fault.empty()) {
            fault = checkViruses(g, scan);
        }
        if (fault.empty()) {
            fault = checkPanels(g, scan);
        }
        if (fault.empty()) {
            fault = checkPause(g);
        }
        if (fault.empty()) {
            fault = checkCapacity(g, scan);
        }
        lastFiles.clear();
        for (const File* f : scan.files) {
            lastFiles.insert(f);
        }
        return fault;
    }

private:
    static std::string checkViruses(GameInspector& g, const TreeScan& scan) {
        const std::vector<Virus*>& viruses = g.taskManager()->getViruses();
        for (const Virus* v : viruses) {
            auto it = scan.infections.find(v);
            int files = it != scan.infections.end() ? it->second.first : 0;
            int active = it != scan.infections.end() ? it->second.second : 0;
            for (File* stray : VirusInspector(v).strayFiles()) {
                const VirusState& state = stray->getVirusState();
                if (stray->getFolder() == nullptr && state.virus == v) {
                    files += 1;
                    active += state.active ? 1 : 0;
                }
            }
            if (v->filesCnt != files || v->activeFilesCnt != active) {
                std::ostringstream out;
                out << "a virus counts " << v->filesCnt << " files, " << v->activeFilesCnt << " active, but the disks hold "
                    << files << ", " << active << " active";
                return out.str();
            }
            if (v->active != (files > 0 && active > 0)) {
                return "a virus is " + std::string(v->active ? "active" : "inactive") + " against its counts";
            }
        }
        for (const auto& entry : scan.infections) {
            if (std::find(viruses.begin(), viruses.end(), entry.first) == viruses.end()) {
                return "a file is infected by a virus that the task manager no longer holds";
            }
        }
        return "";
    }

    static std::string checkPanels(GameInspector& g, const TreeScan& scan) {
        FileManager* list = g.fileManager();
        if (list->getFolder() != nullptr && !scan.hasFolder(list->getFolder())) {
            return "the file panel shows a folder that is on no disk";
        }
        const File* listSelection = FileManagerInspector(list).selected();
        if (listSelection != nullptr && !scan.hasFile(listSelection)) {
            return "the file panel's selection is a file that is on no disk";
        }
        for (const File* f : FileManagerInspector(list).rowFiles()) {
            if (!scan.hasFile(f)) {
                return "a live row of the file panel stands for a file that is on no disk";
            }
        }
        FolderManager* tree = g.folderManager();
        if (tree->getFolder() != nullptr && !scan.hasFolder(tree->getFolder())) {
            return "the folder tree shows a folder that is on no disk";
        }
        const Folder* treeSelection = FolderManagerInspector(tree).selected();
        if (treeSelection != nullptr && !scan.hasFolder(treeSelection)) {
            return "the folder tree's selection is a folder that is on no disk";
        }
        // The editor follows its file through moves and lets go of it when it is destroyed.
        const File* edited = g.selector()->getFile();
        if (edited != nullptr && !scan.hasFile(edited)) {
            return "the permission editor holds a file that is on no disk";
        }
        if (g.selector()->isVisible() && edited == nullptr) {
            return "the permission editor is open on a file that no longer exists";
        }
        Object* inputRoot = Engine::getInputRoot();
        if (inputRoot != nullptr && !Engine::getRoot()->containsInSubtree(inputRoot)) {
            return "the input root is no longer on the screen, so nothing can take a click";
        }
        return "";
    }

    static std::string checkPause(GameInspector& g) {
        if (g.pauseText()->isVisible() == g.isRunning()) {
            return "the pause label does not match the pause state";
        }
        // After a game over nothing resumes the game; its window's own patience check covers it.
        if (!g.isRunning() && !g.over() && Engine::getInputRoot() != g.welcomeMessage() &&
            g.raisedWindows().empty()) {
            return "the game is paused with no message window that could resume it";
        }
        return "";
    }

    // Only an addition is measured against the capacity, so decompressing a folder may leave the
    // disk over full; the next addition must then end the game instead of staying on the disk.
    std::string checkCapacity(GameInspector& g, const TreeScan& scan) {
        const bool overfull = scan.userSize >= g.userDisk()->getCapacity();
        if (overfull && !g.over() && wasOverfull) {
            for (const File* f : scan.files) {
                if (lastFiles.count(f) == 0 && f->getFolder()->getDisk() == g.userDisk()) {
                    return "file " + describeFile(f) + " joined a full disk without ending the game";
                }
            }
        }
        wasOverfull = overfull && !g.over();
        return "";
    }

    std::unordered_set<const File*> lastFiles;
    bool wasOverfull = false;
};

// Keeps "Stažené" stuffed with copies of one large video, and then of one picture, so that the
// user disk lacks only a small margin: the player's and the viruses' deletions are made good
// again, and the next large download fills the disk.
class Ballast {
public:
    explicit Ballast(std::int64_t margin) : margin(margin) {}
    ~Ballast() {
        delete video;
        delete picture;
    }
    Ballast(const Ballast&) = delete;
    Ballast& operator=(const Ballast&) = delete;

    void topUp(Disk* disk) {
        if (video == nullptr) {
            video = original(File::VIDEO, 500000000);
            picture = original(File::IMAGE, 5000000);
        }
        fill(disk, video, "záznam %04d.avi");
        fill(disk, picture, "snímek %04d.img");
    }

private:
    static File* original(File::Type type, std::int64_t atLeast) {
        for (;;) {
            auto* candidate = new File();
            if (candidate->getType() == type && candidate->getRealSize() >= atLeast) {
                return candidate;
            }
            delete candidate;
        }
    }

    void fill(Disk* disk, const File* source, const char* pattern) {
        Folder* downloads = disk->getRootFolder()->getFolder("Stažené");
        const std::int64_t limit = disk->getCapacity() - margin;
        while (disk->getRootFolder()->getSize() + source->getSize() <= limit) {
            auto* copy = new File(*source);
            char name[32];
            std::snprintf(name, sizeof(name), pattern, ++copies);
            copy->setName(name);
            if (!downloads->addFile(copy)) {
                delete copy;
            }
        }
    }

    std::int64_t margin;
    File* video = nullptr;    // owned; the originals of the copies, on no disk
    File* picture = nullptr;  // owned
    int copies = 0;
};

class Soak {
public:
    Soak(unsigned seed, double seconds) : player(seed), rng(seed + 1), budget(seconds) {}

    // Plays games until the budget of game time is spent; the first breach, or "".
    std::string run() {
        while (figures.gameSeconds < budget) {
            const std::string fault = playGame();
            if (!fault.empty()) {
                return fault;
            }
        }
        return "";
    }

    Figures figures;

private:
    double between(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    std::string playGame() {
        const int taskIds = Task::taskIdGenerator;
        auto* game = new Game();
        Engine::addObject(game);
        GameInspector g(game);
        figures.games += 1;
        std::ostringstream where;
        where << "game " << figures.games;

        const double limit = between(MIN_GAME_SECONDS, MAX_GAME_SECONDS);
        // The first minutes are played on a nearly empty disk.
        double nextTopUp = between(60.0, 480.0);
        Ballast ballast(static_cast<std::int64_t>(between(1e8, 3e9)));
        double played = 0.0;
        double running = 0.0;
        long overFrames = 0;
        ModelCheck model;
        Watch watch;
        std::string fault;
        while (fault.empty() && figures.gameSeconds < budget && played < limit) {
            if (running >= nextTopUp) {
                ballast.topUp(g.userDisk());
                nextTopUp = running + BALLAST_SECONDS;
            }
            player.act();
            const double delta = between(0.0, 1.0) < STALL_CHANCE ? between(0.5, 2.5)
                                                                   : between(MIN_FRAME_SECONDS, MAX_FRAME_SECONDS);
            const bool wasRunning = g.isRunning();
            EngineInspector::setDelta(delta);
            Engine::runFrame();
            figures.frames += 1;
            figures.gameSeconds += delta;
            played += delta;
            if (wasRunning) {
                running += delta;
                figures.runningSeconds += delta;
            }
            fault = model.check(g);
            watch.look(g, figures);
            if (!g.over()) {
                continue;
            }
            const auto& open = g.raisedWindows();
            if (std::find(open.begin(), open.end(), g.gameOverWindow()) == open.end()) {
                figures.fullDisks += 1;
                break;
            }
            if (++overFrames > GAME_OVER_PATIENCE) {
                fault = "the game-over window stayed open under random clicks";
            }
        }
        if (!fault.empty()) {
            where << ", frame " << figures.frames << ": " << fault;
            fault = where.str();
        }

        const std::string record = TaskManagerInspector(g.taskManager()).gameResult().serialize();
        Engine::getRoot()->removeChild(game);
        delete game;
        figures.tasks += Task::taskIdGenerator - taskIds;
        if (fault.empty()) {
            fault = checkAfterGame(record, where.str());
        }
        return fault;
    }

    // The game left nothing behind on the screen and appended its record.
    std::string checkAfterGame(const std::string& record, const std::string& where) {
        if (!childrenOf(Engine::getRoot()).empty() || Engine::getInputRoot() != nullptr ||
            InputInspector::hovered() != nullptr) {
            return where + ": the deleted game left objects or input state behind";
        }
        std::istringstream texts(readScore(RESULTS));
        std::string line;
        int entries = 0;
        std::string last;
        while (std::getline(texts, line)) {
            entries += 1;
            last = line;
        }
        if (entries != figures.games || last != record) {
            return where + ": results.bin does not end with the game's record";
        }
        return "";
    }

    Player player;
    std::mt19937 rng;
    double budget;
};

// The lines of text made of the prefix and one digit.
int countNumbered(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n += line.size() == prefix.size() + 1 && line.rfind(prefix, 0) == 0 && std::isdigit(line.back()) ? 1 : 0;
    }
    return n;
}

std::string lastLines(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    for (std::size_t i = 0; i <= count && at > 0; ++i) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            return text;
        }
    }
    return text.substr(at + 1);
}

}  // namespace

TEST(GameSoak, PlaysHalfAnHourOfRandomInputWithoutBreakingTheModel) {
    testsupport::ScratchDir dir;
    {
        std::ofstream settings("settings.txt");
        settings << "10\n";
    }
    const auto seed = static_cast<unsigned>(envNumber("KORVELIN_SOAK_SEED", DEFAULT_SEED));
    const double seconds = envNumber("KORVELIN_SOAK_SECONDS", DEFAULT_SOAK_SECONDS);
    std::optional<testsupport::HeadlessEngine> engine(std::in_place);
    ASSERT_TRUE(engine->opened());
    Engine::seedRandom(seed);

    const auto started = std::chrono::steady_clock::now();
    Soak soak(seed, seconds);
    std::string fault;
    std::string output;
    {
        // The game's diagnostics would run to megabytes; they are kept for a failure's context.
        testsupport::CaptureStdout capture;
        fault = soak.run();
        output = capture.take();
    }
    engine.reset();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const Figures& f = soak.figures;
    std::printf(
        "soak (seed %u): %ld frames, %.0f s of game time (%.0f s running) in %.0f s; %d games (%d ended by a full "
        "disk), %d downloads, %d viruses, %d backups, %d tasks\n",
        seed, f.frames, f.gameSeconds, f.runningSeconds, wall, f.games, f.fullDisks, f.downloads,
        countNumbered(output, "virus created "), f.backups, f.tasks);
    ASSERT_EQ(fault, "") << "last diagnostics:\n" << lastLines(output, 40);
    EXPECT_GE(f.gameSeconds, seconds);
}
