/*
 * Exercises the task manager against a user disk built the way the game builds it. The
 * TaskManagerTest fixture creates the disk, its five folders and a manager whose new-file,
 * new-task and finished-task notices are logged as kind:name strings in events. Each step sets the
 * engine's frame delta and runs one taskUpdate. Tests seed the engine's random generator just
 * before a step so that downloads, task kinds and breach draws land on known outcomes. Hidden
 * state is read through TaskManagerInspector, and the shown list through the manager's children.
 * Settings are written before start because the manager reads settings.txt while it is being
 * built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "binfiles.h"
#include "diskFixtures.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "firewallManager.h"
#include "folder.h"
#include "taskManager.h"
#include "taskManagerInspector.h"
#include "testSupport.h"
#include "text.h"
#include "virus.h"

namespace {

// Default capacity for start, large enough that ordinary test files never fill the disk.
const std::int64_t TERABYTE = 1000000000000LL;
// Row text for a task with no deadline; rows are matched against it and searched for it.
const std::string UNLIMITED = "Na úkol máš neomezený čas.";

// A fresh random download of the wanted type, with the given name and permissions.
File* fileOf(File::Type type, const std::string& name, int permissions) {
    // Draws random files until one of the wanted type turns up, deleting each rejected draw, so
    // only the returned file is the caller's to own or hand to a folder. The loop has no bound and
    // consumes random values, so calling it shifts every draw that follows.
    File* f = new File();
    while (f->getType() != type) {
        delete f;
        f = new File();
    }
    f->setName(name);
    f->setPermissions(permissions);
    return f;
}

// rfind with start position 0 can only match at position 0, so this is a prefix test; an empty
// prefix always matches.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Creates or truncates settings.txt in the current directory with exactly these bytes; only a
// manager built after this reads them.
void writeSettings(const std::string& content) {
    std::ofstream out("settings.txt", std::ios::binary);
    out << content;
}

using testsupport::childrenOf;

// What the texts among the objects read, in their order.
std::vector<std::string> textsOf(const std::vector<Object*>& objects) {
    std::vector<std::string> texts;
    for (Object* o : objects) {
        // Objects that are not Text are skipped, so the result can be shorter than the input.
        if (auto* t = dynamic_cast<Text*>(o)) {
            texts.push_back(t->getText());
        }
    }
    return texts;
}

// Seeds for the first breach check, with the folders their draws lead to, worked out by hand
// from the generator's values: after a seed the check draws its next waiting time, the one open
// port, the source (0 to 10000, modulo 4), the destination the same way, then the file of the
// source's subtree. The folders are numbered 0 pictures, 1 videos, 2 programs, 3 documents.
struct BreachSeed {
    // Passed to Engine::seedRandom right before the update that runs the first breach check.
    unsigned seed;
    // Index into breachFolder's order of the folder the file should leave.
    int src;
    int dest;  // after an equal draw has moved on
};
// Draws 2 and 1, and with two files in the source the second file.
const BreachSeed DIFFERENT_DRAWS{1, 2, 1};
// Draws 1 and 1: the destination moves on to 2.
const BreachSeed EQUAL_DRAWS{2, 1, 2};
// Draws 3 and 3: the documents wrap round to the pictures.
const BreachSeed EQUAL_DRAWS_AT_THE_END{23, 3, 0};

// The user disk the way the game builds it, and a task manager over it whose notices are
// logged like the ticker would show them.
class TaskManagerTest : public ::testing::Test {
protected:
    // A zero delta and a fixed seed make every test's timers and draws repeat from run to run.
    // Ports 21 and 80 are registered here, and tests that need one open call openPort.
    void SetUp() override {
        // Without an opened headless engine every later step would be meaningless, so the test
        // stops here.
        ASSERT_TRUE(engine.opened());
        EngineInspector::setDelta(0.0);
        Engine::seedRandom(4242);
        firewall = std::make_unique<FirewallManager>();
        firewall->addPort(Port(21, "FTP"));
        firewall->addPort(Port(80, "HTTP"));
    }

    void TearDown() override {
        // The game's order: the disk first, since its infected files name the manager's viruses.
        disk.reset();
        // Only a test that added the manager to the engine leaves it under the root; removing it
        // there before the reset keeps the root from holding a pointer to a destroyed manager.
        if (manager && Engine::getRoot() != nullptr) {
            Engine::getRoot()->removeChild(manager.get());
        }
        manager.reset();
        firewall.reset();
    }

    // Builds a fresh disk and a manager over its five folders. The capacity argument lets
    // full-disk tests shrink the disk. Changes made before the change callback is set below never
    // reach the manager.
    void start(std::int64_t capacity = TERABYTE) {
        disk = std::make_unique<Disk>(capacity, "Uživatel", false);
        Folder* root = disk->getRootFolder();
        for (const char* name : {"Stažené", "Dokumenty", "Obrázky", "Videa", "Programy"}) {
            root->addFolder(new Folder(name));
        }
        dwn = root->getFolder("Stažené");
        doc = root->getFolder("Dokumenty");
        img = root->getFolder("Obrázky");
        vid = root->getFolder("Videa");
        exe = root->getFolder("Programy");
        // The manager takes downloads, pictures, documents, programs and videos in that order, not
        // the order the folders were created.
        manager = std::make_unique<TaskManager>(dwn, img, doc, exe, vid, firewall.get());
        // Tests that need other behaviour replace these handlers after start; the replacement then
        // drops the logging for that notice.
        manager->setOnNewFile([this](File* f) { events.push_back("file:" + f->getName()); });
        manager->setOnNewTask([this](Task* t) { events.push_back("task:" + t->getName()); });
        manager->setOnTaskFinished([this](Task* t) {
            // The verdict is read when the notice fires, so a task that ran out of time logs
            // neúspěšně.
            events.push_back("finished:" + t->getName() + ":" + (t->isDone() ? "úspěšně" : "neúspěšně"));
        });
        // Captures this rather than the manager, so each change reaches whichever manager the
        // fixture holds at that moment; this is why tests reset the disk before the manager.
        disk->setOnChange([this](DiskChange c) { manager->diskChange(c); });
    }

    // elapsed lets callbacks stamp arrival times. One step is one update however large delta is,
    // so a 50 s step still runs each timer's check only once.
    void step(double delta) {
        elapsed += delta;
        EngineInspector::setDelta(delta);
        manager->taskUpdate();
    }

    // Steps until the predicate holds; false when it never did.
    bool stepUntil(double delta, int maxSteps, const std::function<bool()>& done) {
        // The predicate runs after each step, so the step that makes it true is the last one.
        // After maxSteps failures the call returns false for ASSERT_TRUE to report.
        for (int i = 0; i < maxSteps; ++i) {
            step(delta);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    // What the game does every running frame before the task manager's update.
    void pruneViruses() {
        // erase returns the iterator after the removed element, so the loop advances only past
        // living viruses. The tests call this only after the infected files are gone, so no file
        // still names a deleted virus.
        std::vector<Virus*>& viruses = manager->getViruses();
        for (auto it = viruses.begin(); it != viruses.end();) {
            if ((*it)->isAlive()) {
                ++it;
            } else {
                delete *it;
                it = viruses.erase(it);
            }
        }
    }

    // The port is copied out, changed and added back; re-adding the changed copy is how every test
    // here sets a port's state.
    void openPort(int number, bool open = true) {
        Port p = firewall->getPort(number);
        p.open = open;
        firewall->addPort(p);
    }

    // Maps the BreachSeed numbering to the fixture's folders; the index must be 0 to 3.
    Folder* breachFolder(int index) const {
        Folder* order[] = {img, vid, exe, doc};
        return order[index];
    }

    // Built anew on each call, so it follows manager across restarts; it is valid only while a
    // manager exists.
    TaskManagerInspector inspector() const { return TaskManagerInspector(manager.get()); }

    // Tasks are scanned in map order, which is id order, so with several matches the oldest live
    // task is returned; nullptr when none matches.
    Task* liveTask(const std::string& prefix) const {
        for (const auto& entry : inspector().tasks()) {
            if (startsWith(entry.second->getName(), prefix)) {
                return entry.second;
            }
        }
        return nullptr;
    }

    // Keeps the log's order, so the first element is the earliest notice with that prefix.
    std::vector<std::string> eventsStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& e : events) {
            if (startsWith(e, prefix)) {
                found.push_back(e);
            }
        }
        return found;
    }

    // The parts of the shown list: fixed parts and rows.
    std::vector<Object*> fixedParts() { return childrenOf(shownGroup(1)); }
    // The row group holds five texts per task, as
    // TheListNumbersItsRowsInIdOrderAndClosesUpWhenOneFinishes checks.
    std::vector<Object*> rows() { return childrenOf(shownGroup(2)); }
    // The score text is the manager's first child whether the list is shown or hidden, so no show
    // is needed.
    Text* scoreText() { return dynamic_cast<Text*>(childrenOf(manager.get()).at(0)); }
    // The third part of the fixed group is the line with the sorting counts; at() throws if the
    // group has fewer parts.
    Text* statusLine() { return dynamic_cast<Text*>(fixedParts().at(2)); }

    // The groups are children only while the list is shown, so this shows, copies the child list
    // and hides again. The returned group stays usable because the groups survive hiding, as
    // TheListOpensModalAndItsCloseTextHidesIt checks.
    Group* shownGroup(std::size_t index) {
        manager->show();
        std::vector<Object*> children = childrenOf(manager.get());
        manager->hide();
        return dynamic_cast<Group*>(children.at(index));
    }

    // Members are built in this order and destroyed in reverse, so the scratch directory outlives
    // the engine and everything below it.
    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine;
    std::unique_ptr<FirewallManager> firewall;
    std::unique_ptr<Disk> disk;
    std::unique_ptr<TaskManager> manager;
    // These point into disk and dangle after disk is reset until the next start.
    Folder* dwn = nullptr;
    Folder* doc = nullptr;
    Folder* img = nullptr;
    Folder* vid = nullptr;
    Folder* exe = nullptr;
    std::vector<std::string> events;
    // Sum of every step's delta since the fixture was built; start does not reset it.
    double elapsed = 0.0;
};

}  // namespace

TEST(Task, IdsRiseAndEachKindChecksItsOwnGoal) {
    // Ids rise by one per construction whatever the argument.
    UndeleteTask first(7);
    UndeleteTask second(8);
    EXPECT_EQ(second.id, first.id + 1);
    EXPECT_FALSE(first.isDone());

    File match;
    File other;
    struct Case {
        DiskChange::Type type;
        std::int32_t missing;
        bool done;
    };
    // Only an addition with exactly the missing data counts; data one off, or a removal or
    // modification of the same file, leaves the task open.
    const Case cases[] = {
        {DiskChange::FILE_ADDED, match.getData(), true},
        {DiskChange::FILE_ADDED, match.getData() + 1, false},
        {DiskChange::FILE_REMOVED, match.getData(), false},
        {DiskChange::FILE_MODIFIED, match.getData(), false},
    };
    for (const Case& c : cases) {
        UndeleteTask task(c.missing);
        task.check(DiskChange(c.type, nullptr, &match));
        // Streaming c.type makes a failure name the kind of change.
        EXPECT_EQ(task.isDone(), c.done) << c.type;
        // No later check clears it.
        task.check(DiskChange(DiskChange::FILE_ADDED, nullptr, &other));
        EXPECT_EQ(task.isDone(), c.done) << c.type;
    }

    // A port task reads the firewall at each check. A closed port leaves it open and an opened
    // port makes it done. Closing the port again does not undo the result.
    FirewallManager firewall;
    firewall.addPort(Port(22, "SSH"));
    FirewallTask portTask(22);
    portTask.check(&firewall);
    EXPECT_FALSE(portTask.isDone());
    Port open(22, "SSH");
    open.open = true;
    firewall.addPort(open);
    portTask.check(&firewall);
    EXPECT_TRUE(portTask.isDone());
    firewall.addPort(Port(22, "SSH"));
    portTask.check(&firewall);
    EXPECT_TRUE(portTask.isDone());

    // An antivirus task starts counting one virus, and inc adds one per further infection. It is
    // done only when the list it checks is empty.
    AntivirusTask virusTask;
    EXPECT_EQ(virusTask.cnt(), 1);
    virusTask.inc();
    EXPECT_EQ(virusTask.cnt(), 2);
    Virus virus;
    virusTask.check({&virus});
    EXPECT_FALSE(virusTask.isDone());
    virusTask.check({});
    EXPECT_TRUE(virusTask.isDone());
}

// Each case builds a manager with null folders, since only the constructor's reading of
// settings.txt is under test. A missing file keeps 5 and prints nothing, and so does a file
// holding only whitespace, though that one still prints its line. Otherwise leading whitespace is
// skipped and reading stops at the first non-digit, so "12abc" gives 12. Text with no leading
// number gives 0, and out-of-range values are held at INT_MAX or INT_MIN.
TEST_F(TaskManagerTest, ReadsTheDifficultyAsFormattedInput) {
    struct Case {
        bool present;
        std::string content;
        std::int32_t difficulty;
    };
    const Case cases[] = {
        {false, "", 5},
        {true, "", 5},
        {true, " \t\n \n", 5},
        {true, "abc", 0},
        {true, " 7 9", 7},
        {true, "\n10\n", 10},
        {true, "-3", -3},
        {true, "99999999999", INT_MAX},
        {true, "-99999999999", INT_MIN},
        {true, "123456789012345678901234567890", INT_MAX},
        {true, "+", 0},
        {true, "12abc", 12},
    };
    for (const Case& c : cases) {
        // Clears a file left by the previous case; the failure when none exists is ignored.
        std::remove("settings.txt");
        if (c.present) {
            writeSettings(c.content);
        }
        // Stdout is captured only around construction, so the printed DIFFICULTY line is compared
        // exactly.
        testsupport::CaptureStdout capture;
        auto probe = std::make_unique<TaskManager>(nullptr, nullptr, nullptr, nullptr, nullptr, firewall.get());
        const std::string output = capture.take();
        EXPECT_EQ(TaskManagerInspector(probe.get()).difficulty(), c.difficulty) << '"' << c.content << '"';
        EXPECT_EQ(output, c.present ? "DIFFICULTY " + std::to_string(c.difficulty) + "\n" : "")
            << '"' << c.content << '"';
    }
}

struct IntervalCase {
    const char* settings;  // null: no settings file
    // Bounds, in seconds, of the gap between two downloads.
    double from;
    double to;
};

// gtest calls this to name the parameter in messages instead of dumping its bytes.
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << (c.settings ? c.settings : "no settings"); }

class TaskManagerIntervalTest : public TaskManagerTest, public ::testing::WithParamInterface<IntervalCase> {};

// Thirteen arrivals give twelve gaps. Each arrival is stamped at the update that fires it, up to
// one delta late, so the upper bound allows delta of slack while the lower bound gets none.
TEST_P(TaskManagerIntervalTest, DownloadsComeInATwentySecondWindowSetByTheDifficulty) {
    const IntervalCase c = GetParam();
    if (c.settings != nullptr) {
        writeSettings(c.settings);
    }
    start();
    const double delta = 0.5;
    std::vector<double> arrivals;
    manager->setOnNewFile([&](File*) { arrivals.push_back(elapsed); });
    // At up to about 75 s per gap, thirteen arrivals need about 2000 steps of 0.5 s, well under
    // the limit.
    ASSERT_TRUE(stepUntil(delta, 100000, [&] { return arrivals.size() == 13; }));

    // The first download is 5 seconds in, whatever the difficulty.
    EXPECT_GE(arrivals[0], 5.0);
    EXPECT_LT(arrivals[0], 5.0 + delta);
    double shortest = 1e9;
    double longest = 0.0;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double gap = arrivals[i] - arrivals[i - 1];
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    EXPECT_GE(shortest, c.from);
    EXPECT_LT(longest, c.to + delta);
    // Drawn across the window rather than fixed.
    EXPECT_GT(longest - shortest, 8.0);
}

// Each window is 20 s wide and starts 5 s earlier per difficulty point, from 55 s at 0. Difficulty
// 1 starts at 50, 10 at 5, and the default of 5 at 55 - 25 = 30.
INSTANTIATE_TEST_SUITE_P(Difficulties, TaskManagerIntervalTest,
                         ::testing::Values(IntervalCase{nullptr, 30, 50}, IntervalCase{"0", 55, 75},
                                           IntervalCase{"1", 50, 70}, IntervalCase{"10", 5, 25}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // digits are used as they are and a missing file becomes default.
                             return std::string("difficulty_") + (info.param.settings ? info.param.settings : "default");
                         });

// The game starts paused, so these count from the first running update on.
TEST_F(TaskManagerTest, EachTimerFirstComesDueAfterItsOwnDelay) {
    struct Case {
        const char* what;
        double at;
        std::function<bool()> happened;
    };
    // Refresh at 1 s, breach check at 3, download at 5 and task attempt at 7. Each is tried one
    // millisecond early, expecting nothing, and exactly on time, expecting the event, in a single
    // step from a fresh start.
    const Case cases[] = {
        {"list and score refresh", 1.0, [&] { return scoreText()->getText() != "Skóre: 00000"; }},
        {"breach check", 3.0, [&] { return inspector().gameResult().numFirewallBreaches == 1; }},
        {"download", 5.0, [&] { return !eventsStarting("file:").empty(); }},
        {"task attempt", 7.0, [&] { return liveTask("Obnov") != nullptr || liveTask("Otevři") != nullptr; }},
    };
    // The firewall persists across cases while start rebuilds the rest, so port 21 stays open for
    // every breach check here.
    openPort(21);
    for (const Case& c : cases) {
        // Each elapsed time gets a fresh disk and manager, so no timer has already run.
        for (const double elapsedTime : {c.at - 0.001, c.at}) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(elapsedTime) + " s");
            start();
            events.clear();
            // A sorted file shows in the score; a removed file and a closed port give either task.
            doc->addFile(fileOf(File::TEXT, "poznamka.txt", 644));
            // Adding then removing the image puts its name and data on record, the condition for a
            // restore task. removeFile does not free the file, so it is deleted by hand.
            File* lost = fileOf(File::IMAGE, "ztraceny.img", 644);
            img->addFile(lost);
            img->removeFile("ztraceny.img");
            delete lost;

            step(elapsedTime);
            // A timer fires when time reaches its delay, so the exact value triggers it and a
            // millisecond less does not.
            EXPECT_EQ(c.happened(), elapsedTime == c.at);
            disk.reset();
            manager.reset();
        }
    }
}

// With nothing on record a draw of 0 makes no task at all; only a draw of 1 makes a port task.
TEST_F(TaskManagerTest, ATaskAttemptDrawingZeroWithNothingOnRecordMakesNoTask) {
    // After these seeds the attempt draws its new waiting time, then the kind of task: 10000 to
    // 20000 modulo 2 comes out 0 after seed 8 and 1 after seed 1 (worked out by hand).
    struct Attempt {
        int draw;
        unsigned seed;
    };
    // Six seconds run every earlier timer, so the update at 7 s is the attempt's. The seed set
    // just before that update fixes its draws.
    for (const Attempt& attempt : {Attempt{0, 8}, Attempt{1, 1}}) {
        const int draw = attempt.draw;
        SCOPED_TRACE("draw " + std::to_string(draw));
        start();
        // Everything before the first task attempt, which is then one second away.
        step(6.0);
        // Nothing was removed, so there is nothing to restore when the draw is 0.
        ASSERT_TRUE(inspector().deletedData().empty());
        events.clear();
        Engine::seedRandom(attempt.seed);
        step(1.0);
        // Only the draw of 1 may make a port task.
        EXPECT_EQ(eventsStarting("task:Otevři").size(), draw == 1 ? 1u : 0u);
        EXPECT_TRUE(eventsStarting("task:Obnov").empty());
        EXPECT_EQ(liveTask("Otevři") != nullptr, draw == 1);
        disk.reset();
        manager.reset();
    }
}

TEST_F(TaskManagerTest, DifficultiesBeyondTheWindowAreHeldAtTheExtremes) {
    // 15 is in range (-20 to 0 s) and an overflowing value keeps going the same way:
    // the countdown is due at every update.
    for (const char* settings : {"15", "2147483647"}) {
        writeSettings(settings);
        start();
        int downloads = 0;
        // Counts downloads only, replacing the fixture's logger.
        manager->setOnNewFile([&](File*) { ++downloads; });
        // The first download comes at 5 s whatever the difficulty. With the window at or below
        // zero, each of the 20 one-millisecond updates after it is expected to bring one more, so
        // at least 19 of these 21 updates.
        step(5.0);
        for (int i = 0; i < 20; ++i) {
            step(0.001);
        }
        EXPECT_GE(downloads, 19) << settings;
        disk.reset();
        manager.reset();
    }

    // The most negative difficulty waits the longest time there is: 2^31 - 1 milliseconds.
    writeSettings("-2147483648");
    start();
    int downloads = 0;
    manager->setOnNewFile([&](File*) { ++downloads; });
    step(5.0);
    EXPECT_EQ(downloads, 1);
    // The first download came at 5 s, and the next is 2147483.647 s later. After 2147483 s it is
    // still 0.647 s away, so the following one-second step brings it.
    step(2147483.0);
    EXPECT_EQ(downloads, 1);
    step(1.0);
    EXPECT_EQ(downloads, 2);
}

TEST_F(TaskManagerTest, ADownloadWhoseNameIsTakenLeavesNoTrace) {
    for (bool clash : {false, true}) {
        start();
        const unsigned seed = 99;
        Engine::seedRandom(seed);
        Engine::nextRandom();  // the next download's waiting time
        // Replays the draws a download makes after its waiting time, so this File carries the name
        // the download will get.
        const std::string name = File().getName();
        if (clash) {
            // A file of that name placed beforehand takes the download's name.
            dwn->addFile(fixtures::namedFile(name));
        }
        events.clear();
        // Reseeding makes the download at 5 s repeat the same draws.
        Engine::seedRandom(seed);
        step(5.0);

        // Either way one file remains: the download itself when the name is free, or the file
        // placed beforehand when it is taken. A taken name brings no notice and no virus.
        EXPECT_EQ(dwn->getFiles().size(), 1u) << clash;
        ASSERT_NE(dwn->getFile(name), nullptr) << clash;
        EXPECT_EQ(events, clash ? std::vector<std::string>{} : std::vector<std::string>{"file:" + name});
        EXPECT_TRUE(manager->getViruses().empty());
        disk.reset();
        manager.reset();
    }
}

TEST_F(TaskManagerTest, InfectedDownloadsShareOneVirusTaskUntilEveryVirusIsGone) {
    start();
    // With 50 s steps a download arrives at every update.
    ASSERT_TRUE(stepUntil(50.0, 500, [&] { return manager->getViruses().size() == 3; }));

    const std::vector<std::string> virusTasks = eventsStarting("task:Najdi");
    EXPECT_EQ(virusTasks, std::vector<std::string>{"task:Najdi a zlikviduj všechny viry v systému."});
    Task* task = liveTask("Najdi");
    ASSERT_NE(task, nullptr);
    // The static_cast holds because liveTask matched the antivirus task's name.
    EXPECT_EQ(static_cast<AntivirusTask*>(task)->cnt(), 3);
    EXPECT_EQ(task->timeLeft, Task::NO_DEADLINE);
    EXPECT_EQ(task->pointsGain, 500);
    EXPECT_EQ(task->pointsLose, 0);
    EXPECT_EQ(task->description, "Použij antivirus a následně smaž všechny nakažené soubory.");

    // The task's notice comes right before the notice of the download that brought it.
    std::vector<File*> infected;
    for (File* f : dwn->getFiles()) {
        if (f->getVirusState().virus != nullptr) {
            infected.push_back(f);
        }
    }
    ASSERT_EQ(infected.size(), 3u);
    auto at = std::find(events.begin(), events.end(), virusTasks[0]);
    ASSERT_NE(at + 1, events.end());
    ASSERT_TRUE(startsWith(*(at + 1), "file:"));
    // substr(5) drops the "file:" prefix so the name can be matched with the infected files.
    const std::string firstInfected = (at + 1)->substr(5);
    EXPECT_TRUE(std::any_of(infected.begin(), infected.end(),
                            [&](File* f) { return f->getName() == firstInfected; }));
    for (File* f : infected) {
        EXPECT_NE(std::find(manager->getViruses().begin(), manager->getViruses().end(), f->getVirusState().virus),
                  manager->getViruses().end());
    }

    // The player deletes the infected files; the game prunes the dead viruses.
    for (File* f : infected) {
        ASSERT_TRUE(dwn->removeFile(f->getName()));
        delete f;
    }
    // With their files gone the viruses are expected to report not alive, so pruning empties the
    // list before the next update.
    pruneViruses();
    ASSERT_TRUE(manager->getViruses().empty());
    // The next update finds no virus, so the task finishes successfully and its three viruses
    // count as defeated.
    step(0.01);
    EXPECT_EQ(eventsStarting("finished:Najdi"),
              std::vector<std::string>{"finished:Najdi a zlikviduj všechny viry v systému.:úspěšně"});
    EXPECT_EQ(inspector().gameResult().virusesDefeated, 3);
    EXPECT_EQ(liveTask("Najdi"), nullptr);

    // The next infected download opens a new task for one virus.
    ASSERT_TRUE(stepUntil(50.0, 500, [&] { return !manager->getViruses().empty(); }));
    ASSERT_NE(liveTask("Najdi"), nullptr);
    EXPECT_EQ(static_cast<AntivirusTask*>(liveTask("Najdi"))->cnt(), 1);
}

struct RestoreCase {
    bool restored;
    const char* verdict;
    int correct;
    int incorrect;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << (c.restored ? "restored" : "left alone"); }

class TaskManagerRestoreTest : public TaskManagerTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(TaskManagerRestoreTest, ARestoreTaskFinishesByItsFileOrByItsDeadline) {
    const RestoreCase c = GetParam();
    // Task attempts at every update.
    writeSettings("15");
    start();
    // Adding then removing the file puts it on record. kept then owns it, so the copy below can be
    // made from it and it is freed at the end.
    File* lost = fileOf(File::TEXT, "dopis.txt", 644);
    doc->addFile(lost);
    doc->removeFile("dopis.txt");
    std::unique_ptr<File> kept(lost);
    ASSERT_EQ(inspector().deletedData().size(), 1u);

    const double delta = 1.0;
    int made = -1;
    int updates = 0;
    // The predicate counts every update, so made holds the number of the update that made the
    // task.
    ASSERT_TRUE(stepUntil(delta, 200, [&] {
        ++updates;
        return liveTask("Obnov") != nullptr;
    }));
    made = updates;
    Task* task = liveTask("Obnov");
    EXPECT_EQ(task->getName(), "Obnov ze zálohy smazaný soubor 'dopis.txt'.");
    EXPECT_EQ(task->description, "Pokud soubor v záloze nemáš, nedá se nic dělat.");
    EXPECT_EQ(task->pointsGain, 100);
    EXPECT_EQ(task->pointsLose, -100);
    // The task gets 45 s, less the delta of the update that made it.
    EXPECT_EQ(task->timeLeft, 45 - delta);
    // Making the task takes its record off the list.
    EXPECT_TRUE(inspector().deletedData().empty());
    EXPECT_EQ(eventsStarting("task:Obnov").size(), 1u);

    if (c.restored) {
        // A copy from a backup, pasted into the downloads folder.
        dwn->addFile(new File(*lost));
        EXPECT_TRUE(task->isDone());
    }
    const std::string finished = "finished:Obnov ze zálohy smazaný soubor 'dopis.txt'.:" + std::string(c.verdict);
    ASSERT_TRUE(stepUntil(delta, 200, [&] {
        ++updates;
        return !eventsStarting("finished:Obnov").empty();
    }));
    EXPECT_EQ(eventsStarting("finished:Obnov"), std::vector<std::string>{finished});
    // Left alone, it goes at the first update after its 45 seconds have run below zero.
    EXPECT_EQ(updates - made, c.restored ? 1 : 46);
    // Each verdict counts once in the result: restored as correct, expired as incorrect.
    EXPECT_EQ(inspector().gameResult().numUndeleteCorrect, c.correct);
    EXPECT_EQ(inspector().gameResult().numUndeleteIncorrect, c.incorrect);
    EXPECT_EQ(liveTask("Obnov"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TaskManagerRestoreTest,
                         ::testing::Values(RestoreCase{true, "úspěšně", 1, 0}, RestoreCase{false, "neúspěšně", 0, 1}),
                         [](const auto& info) { return std::string(info.param.restored ? "restored" : "leftAlone"); });

// Two removals give two records. Difficulty 15 brings an attempt at every update, and 0.01 s steps
// keep every deadline far off.
TEST_F(TaskManagerTest, RestoreTasksReadyTogetherFinishOnePerUpdateOldestFirst) {
    writeSettings("15");
    start();
    std::vector<std::unique_ptr<File>> lost;
    for (const char* name : {"a.txt", "b.txt"}) {
        File* f = fileOf(File::TEXT, name, 644);
        doc->addFile(f);
        doc->removeFile(name);
        lost.emplace_back(f);
    }
    ASSERT_TRUE(stepUntil(0.01, 2000, [&] { return eventsStarting("task:Obnov").size() == 2; }));
    const std::vector<std::string> made = eventsStarting("task:Obnov");

    // Both copies land at once, so both tasks are done before the next update.
    for (const auto& f : lost) {
        doc->addFile(new File(*f));
    }
    // Still, each update finishes only one task: the first the older, the second the newer,
    // matching the order in made.
    step(0.01);
    const std::vector<std::string> first = eventsStarting("finished:Obnov");
    step(0.01);
    const std::vector<std::string> both = eventsStarting("finished:Obnov");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], "finished:" + made[0].substr(5) + ":úspěšně");
    EXPECT_EQ(both[1], "finished:" + made[1].substr(5) + ":úspěšně");
    EXPECT_EQ(inspector().gameResult().numUndeleteCorrect, 2);
}

TEST_F(TaskManagerTest, APortTaskIsDoneInTheUpdateItsPortIsOpenOrIgnoredAfter25Seconds) {
    writeSettings("15");
    for (bool open : {true, false}) {
        start();
        events.clear();
        ASSERT_TRUE(stepUntil(1.0, 200, [&] { return liveTask("Otevři") != nullptr; }));
        auto task = static_cast<FirewallTask*>(liveTask("Otevři"));
        const int number = task->port;
        const std::string name = "Otevři port číslo " + std::to_string(number) + ".";
        EXPECT_EQ(task->getName(), name);
        EXPECT_EQ(task->description, "Až tento úkol splníš, můžeš port zase zavřít, aby ho někdo nezneužil.");
        // The making update has already taken one second of the 25.
        EXPECT_EQ(task->timeLeft, 24.0);
        EXPECT_EQ(eventsStarting("task:Otevři"), std::vector<std::string>{"task:" + name});

        int updates = 0;
        if (open) {
            // Opened before the next update, so that update, the first one counted, marks the task
            // done.
            openPort(number);
        }
        ASSERT_TRUE(stepUntil(1.0, 100, [&] {
            ++updates;
            return !eventsStarting("finished:Otevři").empty();
        }));
        // Ignored, it has 24 s left after it is made; 24 updates bring it to 0, the 25th takes it
        // below zero, and the 26th finishes it.
        EXPECT_EQ(updates, open ? 1 : 26);
        EXPECT_EQ(eventsStarting("finished:Otevři"),
                  std::vector<std::string>{"finished:" + name + ":" + (open ? "úspěšně" : "neúspěšně")});
        EXPECT_EQ(inspector().gameResult().firewallTasksDone, open ? 1 : 0);
        EXPECT_EQ(inspector().gameResult().firewallTasksIgnored, open ? 0 : 1);
        // The firewall outlives the round, so closing the port keeps the next round from finding
        // it already open.
        if (open) {
            openPort(number, false);
        }
        disk.reset();
        manager.reset();
    }
}

TEST_F(TaskManagerTest, ATimedTaskStillRunsOutAfterOneVeryLongFrame) {
    writeSettings("15");
    start();
    ASSERT_TRUE(stepUntil(1.0, 200, [&] { return liveTask("Otevři") != nullptr; }));
    events.clear();
    int updates = 0;
    // Each 300 s update far exceeds the 24 s left. The first takes the time below zero and the
    // second finishes the task, so one long frame skips nothing.
    ASSERT_TRUE(stepUntil(300.0, 5, [&] {
        ++updates;
        return !eventsStarting("finished:Otevři").empty();
    }));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(inspector().gameResult().firewallTasksIgnored, 1);
}

TEST_F(TaskManagerTest, OnlyAnOpenFtpPortLetsABreachIn) {
    struct Case {
        const char* what;
        std::vector<int> open;
        int breaches;
    };
    const Case cases[] = {
        {"every port closed", {}, 0},
        {"only port 80 open", {80}, 0},
        {"port 21 open, sorting folders empty", {21}, 1},
    };
    for (const Case& c : cases) {
        for (int number : {21, 80}) {
            // Both ports are set in every case because the firewall persists across cases.
            openPort(number, std::find(c.open.begin(), c.open.end(), number) != c.open.end());
        }
        start();
        // The only file is in downloads, so a breach finds nothing in the sorting folders and this
        // file stays where it is.
        File* f = fileOf(File::TEXT, "zprava.txt", 644);
        dwn->addFile(f);
        // Three seconds reach the first breach check.
        step(3.0);
        EXPECT_EQ(inspector().gameResult().numFirewallBreaches, c.breaches) << c.what;
        EXPECT_EQ(f->getFolder(), dwn) << c.what;
        disk.reset();
        manager.reset();
    }
}

// The wait after a breach check is a whole number of milliseconds from 10000 to 20000, both
// ends included. The seeds make the generator's first value 0 and 32767 (worked out by hand),
// and the steps are binary fractions, so each end is met exactly: due after the wait, not
// 1/1024 s before it.
TEST_F(TaskManagerTest, TheNextBreachCheckComesTenToTwentySecondsLaterBothEndsIncluded) {
    struct Case {
        const char* what;
        unsigned seed;
        double wait;
    };
    const Case cases[] = {{"a draw of 0", 26579, 10.0}, {"a draw of 32767", 24884, 20.0}};
    const double justShort = 1.0 / 1024;
    openPort(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // Nothing else is due at 3 s, so the check's new wait takes the first value.
        Engine::seedRandom(c.seed);
        step(3.0);
        ASSERT_EQ(inspector().gameResult().numFirewallBreaches, 1);
        // Just short of the new wait the count is still 1; the remaining 1/1024 s reaches 3 + wait
        // exactly and brings the second breach.
        step(c.wait - justShort);
        EXPECT_EQ(inspector().gameResult().numFirewallBreaches, 1);
        step(justShort);
        EXPECT_EQ(inspector().gameResult().numFirewallBreaches, 2);
        disk.reset();
        manager.reset();
    }
}

TEST_F(TaskManagerTest, ABreachMovesAFileBetweenTwoDifferentSortingFolders) {
    struct Case {
        const char* what;
        BreachSeed draws;
        bool nameTakenAtDestination;
    };
    const Case cases[] = {
        {"different draws", DIFFERENT_DRAWS, false},
        {"equal draws move on to the next folder", EQUAL_DRAWS, false},
        {"the documents move on to the pictures", EQUAL_DRAWS_AT_THE_END, false},
        {"the destination holds the name", DIFFERENT_DRAWS, true},
    };
    openPort(21);
    for (const Case& c : cases) {
        start();
        Folder* src = breachFolder(c.draws.src);
        Folder* dest = breachFolder(c.draws.dest);
        // With a taken name, the destination already holds an image under the same name.
        File* f = fileOf(File::TEXT, "tajne.txt", 644);
        src->addFile(f);
        if (c.nameTakenAtDestination) {
            dest->addFile(fileOf(File::IMAGE, "tajne.txt", 644));
        }

        // Seeding just before the check fixes its source and destination as listed in BreachSeed.
        Engine::seedRandom(c.draws.seed);
        step(3.0);
        EXPECT_EQ(inspector().gameResult().numFirewallBreaches, 1) << c.what;
        // A taken name leaves the file in its source. A move, like a cut and paste, leaves no
        // record.
        EXPECT_EQ(f->getFolder(), c.nameTakenAtDestination ? src : dest) << c.what;
        EXPECT_TRUE(inspector().deletedData().empty()) << c.what;
        disk.reset();
        manager.reset();
    }
}

TEST_F(TaskManagerTest, ABreachTakesAFileOutOfASubfolderOfTheSource) {
    openPort(21);
    start();
    // With two files in the source subtree the seed picks the second, the one in the subfolder.
    Folder* src = breachFolder(DIFFERENT_DRAWS.src);
    src->addFolder(new Folder("Archiv"));
    Folder* sub = src->getFolder("Archiv");
    File* direct = fileOf(File::TEXT, "stejne.txt", 644);
    File* nested = fileOf(File::TEXT, "stejne.txt", 644);
    src->addFile(direct);
    sub->addFile(nested);

    Engine::seedRandom(DIFFERENT_DRAWS.seed);
    step(3.0);
    // The file directly in the source stays and only the nested one moves, which empties the
    // subfolder.
    EXPECT_EQ(direct->getFolder(), src);
    EXPECT_EQ(nested->getFolder(), breachFolder(DIFFERENT_DRAWS.dest));
    EXPECT_TRUE(sub->getFiles().empty());
}

TEST_F(TaskManagerTest, ABreachIntoAFullDiskFreesTheFileTheDiskTookOut) {
    // Four files that fit only while compressed; unpacking them leaves the disk over its
    // capacity without any addition, so the breach's addition is the one that fills it.
    std::vector<File*> files;
    // Each file is compressed briefly to measure its compressed size; the capacity will be one
    // byte more than the total.
    std::int64_t compressedTotal = 0;
    for (int i = 0; i < 4; ++i) {
        File* f = fileOf(File::TEXT, "soubor" + std::to_string(i) + ".txt", 644);
        f->setCompressed(true);
        compressedTotal += f->getSize();
        f->setCompressed(false);
        files.push_back(f);
    }
    openPort(21);
    start(compressedTotal + 1);
    bool fullDisk = false;
    // Notes whether any change reported a full disk, still passing each change on to the manager.
    disk->setOnChange([&](DiskChange c) {
        fullDisk = fullDisk || c.fullDisk;
        manager->diskChange(c);
    });
    // Each folder is compressed before its file goes in, so every file is added compressed and the
    // four fit.
    for (int i = 0; i < 4; ++i) {
        breachFolder(i)->setCompressed(true);
        breachFolder(i)->addFile(files[i]);
    }
    ASSERT_FALSE(fullDisk);
    for (int i = 0; i < 4; ++i) {
        breachFolder(i)->setCompressed(false);
    }

    // The breach moves one of the four files. Its addition reports the full disk, and that file is
    // then not kept, leaving 3 of 4.
    step(3.0);
    EXPECT_TRUE(fullDisk);
    EXPECT_EQ(inspector().gameResult().numFirewallBreaches, 1);
    std::size_t left = 0;
    for (int i = 0; i < 4; ++i) {
        left += breachFolder(i)->getFiles().size();
    }
    EXPECT_EQ(left, 3u);
}

TEST_F(TaskManagerTest, DownloadsIntoAFullDiskAreNoticedAndThenFreed) {
    // One byte of capacity leaves no room for any download.
    start(1);
    std::vector<std::string> names;
    manager->setOnNewFile([&](File* f) {
        // A noticed download has no folder, so it was never kept in the downloads folder.
        EXPECT_EQ(f->getFolder(), nullptr);
        names.push_back(f->getName());
    });
    // Run until one of them also brought a virus, which is left without a file.
    ASSERT_TRUE(stepUntil(50.0, 500, [&] { return !manager->getViruses().empty(); }));
    EXPECT_FALSE(names.empty());
    EXPECT_TRUE(dwn->getFiles().empty());
    // The virus brought by a download that was not kept reports not alive, so pruning deletes it
    // before TearDown.
    EXPECT_FALSE(manager->getViruses().back()->isAlive());
    pruneViruses();
}

struct RecountCase {
    const char* what;
    std::vector<std::string> folder;  // path from the user root; created when missing
    File::Type type;
    int permissions;
    // Files expected to wait in downloads.
    int waiting;
    // Expected good, bad and wrong-permission counts for the case's file alone; the sample file in
    // documents adds one more good.
    int good;
    int bad;
    int wrongPermissions;
};

void PrintTo(const RecountCase& c, std::ostream* os) { *os << c.what; }

class TaskManagerRecountTest : public TaskManagerTest, public ::testing::WithParamInterface<RecountCase> {};

TEST_P(TaskManagerRecountTest, CountsTheSortingFoldersAfterEveryChange) {
    const RecountCase c = GetParam();
    start();
    // A fresh disk shows only the waiting count.
    EXPECT_EQ(statusLine()->getText(), "Aktuálně je potřeba roztřídit 0 souborů.");

    // Walks the path and creates missing folders, so at ends at the folder the case names; an
    // empty path leaves the root.
    Folder* at = disk->getRootFolder();
    for (const std::string& name : c.folder) {
        if (at->getFolder(name) == nullptr) {
            at->addFolder(new Folder(name));
        }
        at = at->getFolder(name);
    }
    // A correctly sorted file alongside, so that the counts add up rather than overwrite.
    doc->addFile(fileOf(File::TEXT, "vzor.txt", 644));
    // The case's file goes in last, so its addition sets the counts compared below.
    at->addFile(fileOf(c.type, "pokus", c.permissions));

    // Counts change at the disk notice itself; no step runs in this test.
    const GameResult& r = inspector().gameResult();
    EXPECT_EQ(r.filesManagedCorrectly, c.good + 1) << c.what;
    EXPECT_EQ(r.filesManagedIncorrectly, c.bad) << c.what;
    EXPECT_EQ(r.numWrongPermissions, c.wrongPermissions) << c.what;
    EXPECT_EQ(statusLine()->getText(), "Aktuálně je potřeba roztřídit " + std::to_string(c.waiting) +
                                           " souborů. Správně jsi roztřídil " + std::to_string(c.good + 1) +
                                           " souborů. Špatně jsi roztřídil " + std::to_string(c.bad) + " souborů.")
        << c.what;
}

// Read from the cases: a file is good in its type's folder, subfolders included, and bad in
// another sorting folder. Permissions other than 644, or 755 for programs, count as wrong only
// once the file is in a sorting folder. Downloads count as waiting only directly inside, and files
// elsewhere count nowhere.
INSTANTIATE_TEST_SUITE_P(
    Placements, TaskManagerRecountTest,
    ::testing::Values(
        RecountCase{"text in documents", {"Dokumenty"}, File::TEXT, 644, 0, 1, 0, 0},
        RecountCase{"text with 600 in documents", {"Dokumenty"}, File::TEXT, 600, 0, 1, 0, 1},
        RecountCase{"text with 600 in pictures", {"Obrázky"}, File::TEXT, 600, 0, 0, 1, 1},
        RecountCase{"program with 644 in documents", {"Dokumenty"}, File::EXECUTABLE, 644, 0, 0, 1, 1},
        RecountCase{"program with 755 in documents", {"Dokumenty"}, File::EXECUTABLE, 755, 0, 0, 1, 0},
        RecountCase{"program with 755 in programs", {"Programy"}, File::EXECUTABLE, 755, 0, 1, 0, 0},
        RecountCase{"picture in a subfolder of pictures", {"Obrázky", "Dovolená"}, File::IMAGE, 644, 0, 1, 0, 0},
        RecountCase{"video in a subfolder of pictures", {"Obrázky", "Dovolená"}, File::VIDEO, 644, 0, 0, 1, 0},
        RecountCase{"video with 755 in videos", {"Videa"}, File::VIDEO, 755, 0, 1, 0, 1},
        RecountCase{"waiting in downloads", {"Stažené"}, File::VIDEO, 600, 1, 0, 0, 0},
        RecountCase{"in a subfolder of downloads", {"Stažené", "Staré"}, File::TEXT, 644, 0, 0, 0, 0},
        RecountCase{"in the root folder", {}, File::TEXT, 600, 0, 0, 0, 0},
        RecountCase{"in a folder of the player's", {"Moje"}, File::IMAGE, 644, 0, 0, 0, 0}),
    [](const auto& info) {
        // Letters and digits are kept, spaces become underscores and everything else is dropped.
        // isalnum takes an unsigned char, so bytes of accented letters stay in range and, in the
        // default C locale, are dropped.
        std::string name;
        for (const char ch : std::string(info.param.what)) {
            if (std::isalnum(static_cast<unsigned char>(ch)) != 0) {
                name += ch;
            } else if (ch == ' ') {
                name += '_';
            }
        }
        return name;
    });

TEST_F(TaskManagerTest, CheckFilePermissionsFollowsTheTypeNotTheFolder) {
    start();
    struct Case {
        File::Type type;
        int permissions;
        bool right;
    };
    // Right means 644 for text, image and video and 755 for programs; every other pair tried is
    // wrong.
    const Case cases[] = {
        {File::TEXT, 644, true},       {File::IMAGE, 644, true},       {File::VIDEO, 644, true},
        {File::EXECUTABLE, 755, true}, {File::EXECUTABLE, 644, false}, {File::TEXT, 755, false},
        {File::IMAGE, 600, false},     {File::VIDEO, 666, false},
    };
    for (const Case& c : cases) {
        // The file is never added to the disk, so the manager is asked directly and no count
        // changes.
        std::unique_ptr<File> f(fileOf(c.type, "x", c.permissions));
        EXPECT_EQ(manager->checkFilePermissions(f.get()), c.right) << c.type << " " << c.permissions;
    }
}

TEST_F(TaskManagerTest, RemovedFilesAreRecordedAndAnAdditionErasesOnlyTheOldestWithItsData) {
    start();
    File* original = fileOf(File::TEXT, "puvodni.txt", 644);
    doc->addFile(original);
    // A cut and paste leaves nothing on record.
    doc->removeFile("puvodni.txt");
    ASSERT_EQ(inspector().deletedData().size(), 1u);
    img->addFile(original);
    EXPECT_TRUE(inspector().deletedData().empty());

    // The copy shares the original's data under another name.
    File* copy = new File(*original);
    copy->setName("kopie.txt");
    vid->addFile(copy);
    File* unrelated = fileOf(File::TEXT, "jiny.txt", 644);
    doc->addFile(unrelated);
    // The three removals are recorded in this order, and the copy's record carries the same data
    // as the original's.
    img->removeFile("puvodni.txt");
    doc->removeFile("jiny.txt");
    vid->removeFile("kopie.txt");
    using Entries = std::vector<std::pair<std::string, std::int32_t>>;
    const std::int32_t data = original->getData();
    EXPECT_EQ(inspector().deletedData(),
              (Entries{{"puvodni.txt", data}, {"jiny.txt", unrelated->getData()}, {"kopie.txt", data}}));

    // Re-adding the copy matches by data: of the two records with that data, only the oldest,
    // puvodni.txt, is erased.
    dwn->addFile(copy);
    EXPECT_EQ(inspector().deletedData(), (Entries{{"jiny.txt", unrelated->getData()}, {"kopie.txt", data}}));
    // original and unrelated are out of every folder, so the test frees them; copy stays in the
    // downloads folder.
    delete original;
    delete unrelated;
}

TEST_F(TaskManagerTest, TheListNumbersItsRowsInIdOrderAndClosesUpWhenOneFinishes) {
    writeSettings("15");
    start();
    File* lost = fileOf(File::TEXT, "ztraceny.txt", 644);
    doc->addFile(lost);
    doc->removeFile("ztraceny.txt");
    delete lost;
    // Small steps let all three kinds of task appear long before any deadline; 2000 steps of 0.01
    // s are 20 s of game.
    ASSERT_TRUE(stepUntil(0.01, 2000, [&] {
        return liveTask("Obnov") != nullptr && liveTask("Otevři") != nullptr && liveTask("Najdi") != nullptr;
    }));
    // 0.75 s left is shown truncated to 0.
    liveTask("Obnov")->timeLeft = 0.75;

    // refresh rebuilds the rows from the current tasks, as the running game does each second.
    manager->refresh();
    std::vector<Object*> texts = rows();
    // Three tasks at five texts each.
    ASSERT_EQ(texts.size(), 15u);
    int n = 1;
    double y = 100.0;
    auto row = texts.begin();
    for (const auto& entry : inspector().tasks()) {
        const Task* task = entry.second;
        std::vector<std::string> want = {
            std::to_string(n) + ". " + task->getName(), "Možný zisk: " + std::to_string(task->pointsGain),
            "Možná ztráta: " + std::to_string(task->pointsLose),
            task->timeLeft == Task::NO_DEADLINE ? UNLIMITED
                                                : "Zbývající čas: " + std::to_string(static_cast<int>(task->timeLeft)),
            task->description};
        // Title at x 10, gain at 560, loss at 710 and time at 860, with the description at x 23
        // one line of 23 lower. Each task's block is 60 lower than the last, starting at y 100.
        const double xs[] = {10, 560, 710, 860, 23};
        for (int i = 0; i < 5; ++i, ++row) {
            auto t = dynamic_cast<Text*>(*row);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getText(), want[i]);
            EXPECT_EQ(t->getPosition().getX(), xs[i]);
            EXPECT_EQ(t->getPosition().getY(), i == 4 ? y + 23 : y);
        }
        ++n;
        y += 60;
    }
    std::vector<std::string> shown;
    for (Object* o : texts) {
        shown.push_back(dynamic_cast<Text*>(o)->getText());
    }
    // The antivirus task shows unlimited time, and the restore task shows the truncated 0 and its
    // -100 loss.
    EXPECT_NE(std::find(shown.begin(), shown.end(), UNLIMITED), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Zbývající čas: 0"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Možná ztráta: -100"), shown.end());

    // The port task finishes; at the next refresh the remaining two are numbered 1 and 2.
    openPort(static_cast<FirewallTask*>(liveTask("Otevři"))->port);
    const std::string leaving = liveTask("Otevři")->getName();
    // Opening the port finishes the task within a few updates, and the next refresh renumbers the
    // rest.
    ASSERT_TRUE(stepUntil(0.01, 10, [&] { return liveTask("Otevři") == nullptr; }));
    manager->refresh();
    texts = rows();
    ASSERT_EQ(texts.size(), 5 * inspector().tasks().size());
    n = 1;
    for (std::size_t i = 0; i < texts.size(); i += 5) {
        const std::string title = dynamic_cast<Text*>(texts[i])->getText();
        EXPECT_TRUE(startsWith(title, std::to_string(n++) + ". ")) << title;
        EXPECT_EQ(title.find(leaving), std::string::npos) << title;
    }
}

TEST_F(TaskManagerTest, TheScoreTextIsPaddedToFiveAndKeepsItsPlace) {
    struct Case {
        const char* what;
        std::vector<std::pair<File::Type, int>> inDocuments;  // type and permissions
        const char* text;
    };
    // From the cases: a sorted file is worth 10, a wrongly sorted one -100, and wrong permissions
    // -50 more. The number is padded with zeros to five characters, minus sign included, so -150
    // shows as -0150.
    const Case cases[] = {
        {"nothing", {}, "Skóre: 00000"},
        {"one sorted file", {{File::TEXT, 644}}, "Skóre: 00010"},
        {"one wrongly sorted file", {{File::EXECUTABLE, 755}}, "Skóre: -0100"},
        {"wrongly sorted and wrong permissions", {{File::IMAGE, 600}}, "Skóre: -0150"},
    };
    for (const Case& c : cases) {
        start();
        Text* score = scoreText();
        EXPECT_EQ(score->getText(), "Skóre: 00000");
        const Vec2 place = score->getPosition();
        // Right-aligned 10 pixels from the edge of a 1280 by 720 screen, 100 above the bottom.
        EXPECT_EQ(place.getX(), 1280 - score->getWidth() - 10);
        EXPECT_EQ(place.getY(), 720 - 100);

        int i = 0;
        for (const auto& f : c.inDocuments) {
            doc->addFile(fileOf(f.first, "f" + std::to_string(i++), f.second));
        }
        // The text follows at the next refresh, a second of running game later.
        step(0.5);
        EXPECT_EQ(score->getText(), "Skóre: 00000") << c.what;
        step(0.5);
        EXPECT_EQ(score->getText(), c.text) << c.what;
        // The padding keeps the width fixed, so the place set at start still fits.
        EXPECT_EQ(score->getPosition().getX(), place.getX()) << c.what;
        disk.reset();
        manager.reset();
    }
}

// Opening the list does not rebuild it: while the game is paused it shows the last refresh.
TEST_F(TaskManagerTest, OpeningTheListShowsTheRowsOfTheLastRefresh) {
    start();
    File* lost = fileOf(File::TEXT, "ztraceny.txt", 644);
    doc->addFile(lost);
    doc->removeFile("ztraceny.txt");
    delete lost;
    // The first task attempt and a refresh come in the same update.
    step(7.0);
    // Either kind may be drawn; the record makes a restore task possible.
    Task* task = liveTask("Obnov") != nullptr ? liveTask("Obnov") : liveTask("Otevři");
    ASSERT_NE(task, nullptr);
    const std::vector<Object*> refreshed = rows();
    const std::vector<std::string> texts = textsOf(refreshed);
    // The shown time is the time left truncated to an int.
    const std::string left = "Zbývající čas: " + std::to_string(static_cast<int>(task->timeLeft));
    ASSERT_NE(std::find(texts.begin(), texts.end(), left), texts.end());

    // Paused: no update runs, whatever the task holds now.
    task->timeLeft = 3.5;
    const std::vector<Object*> reopened = rows();
    // The same Text objects come back, not rebuilt ones.
    EXPECT_EQ(reopened, refreshed);
    EXPECT_EQ(textsOf(reopened), texts);

    // Running again, the next refresh shows the time left.
    step(1.0);
    const std::vector<std::string> later = textsOf(rows());
    // 3.5 less one second leaves 2.5, shown as 2.
    EXPECT_NE(std::find(later.begin(), later.end(), "Zbývající čas: 2"), later.end());
}

TEST_F(TaskManagerTest, TheListOpensModalAndItsCloseTextHidesIt) {
    start();
    // Added to the engine so a click can reach it; TearDown detaches it again.
    Engine::addObject(manager.get());
    // While hidden, only the score text is a child.
    EXPECT_EQ(childrenOf(manager.get()).size(), 1u);

    manager->show();
    // Showing makes the manager the input root, so it alone receives input until hidden.
    EXPECT_EQ(Engine::getInputRoot(), manager.get());
    std::vector<Object*> children = childrenOf(manager.get());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], scoreText());
    std::vector<Object*> fixed = childrenOf(dynamic_cast<Group*>(children[1]));
    ASSERT_EQ(fixed.size(), 4u);
    auto intro = dynamic_cast<Text*>(fixed[1]);
    auto status = dynamic_cast<Text*>(fixed[2]);
    auto back = dynamic_cast<Text*>(fixed[3]);
    ASSERT_TRUE(intro && status && back);
    EXPECT_TRUE(startsWith(intro->getText(), "Zde je seznam všech vašich aktuálních úkolů."));
    EXPECT_EQ(status->getPosition().getY(), intro->getHeight() + 5);
    EXPECT_EQ(back->getText(), "Zavřít seznam");
    EXPECT_EQ(back->getPosition().getX(), 1280 - back->getWidth() - 10);

    // Clicks the middle of the close text. The y uses only the text's height, so the text is
    // expected at the top of the screen.
    testsupport::pushClick(static_cast<int>(back->getPosition().getX()) + back->getWidth() / 2,
                           back->getHeight() / 2);
    // One engine frame delivers the click, which hides the list and clears the input root.
    Engine::runFrame();
    EXPECT_EQ(Engine::getInputRoot(), nullptr);
    EXPECT_EQ(childrenOf(manager.get()).size(), 1u);
    // Both groups survive hiding.
    manager->show();
    EXPECT_EQ(childrenOf(manager.get()).size(), 3u);
    manager->hide();
}

TEST_F(TaskManagerTest, DestructionAppendsTheResultRecord) {
    {
        // Creates or truncates results.bin, so only this test's records are read back.
        std::ofstream older("results.bin", std::ios::binary);
    }
    start();
    // A program with 644 in documents is sorted wrongly and has wrong permissions; an image in
    // pictures is sorted correctly.
    doc->addFile(fileOf(File::EXECUTABLE, "program.exe", 644));
    img->addFile(fileOf(File::IMAGE, "obrazek.img", 644));
    // Destroying the manager appends one line of ten counts; the disk goes first, as in TearDown.
    disk.reset();
    manager.reset();
    EXPECT_EQ(readScore("results.bin"), "0,0,1,1,0,0,1,0,0,0\n");

    // A second manager with no changes appends a line of zeros after the first.
    start();
    disk.reset();
    manager.reset();
    EXPECT_EQ(readScore("results.bin"), "0,0,1,1,0,0,1,0,0,0\n0,0,0,0,0,0,0,0,0,0\n");
}
