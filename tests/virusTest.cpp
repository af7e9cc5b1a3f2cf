/*
 * Exercises Virus. Its constructor draws a kind and a countdown from the engine's seeded
 * generator, and its counting calls track files and active files. While the virus is active,
 * update runs the countdown down by the engine's delta, then harms a folder tree by erasing,
 * creating or modifying a file, and returns whether the harm took effect. The fixture makes its
 * virus active through a carrier file kept in a folder outside that tree, and sets delta and
 * nextHarm to zero so the first update harms at once. Printed lines are captured and disk changes
 * logged for comparison.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "engine.h"
#include "engineInspector.h"
#include "file.h"
#include "folder.h"
#include "testSupport.h"
#include "virus.h"

using fixtures::ChangeLog;
using fixtures::namedFile;
using fixtures::outputLines;

namespace {

// Only the activity lines, without the counting lines of infections.
std::vector<std::string> activity(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : outputLines(text)) {
        // rfind from position 0 can only match at the start, so this drops each line that begins
        // with the prefix, such as "virus file added, active 0".
        if (line.rfind("virus file ", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<File*> filesOf(Folder& folder) {
    std::vector<File*> files;
    // Tests use the size of this list to count what is left in a tree.
    folder.getAllFilesRecursively(files);
    return files;
}

// A virus of a chosen kind, made active by a file of its own that lies outside the tree
// it is let loose on, so that the tree holds exactly what each test puts there.
class VirusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeds the draws that update makes; virus and other are members, so they were built
        // before SetUp runs, and their constructors drew from whatever state the generator was in.
        Engine::seedRandom(42);
        EngineInspector::setDelta(0.0);
        carrier = new File();
        // Infected and placed in a folder, the carrier counts as one active file, which makes the
        // virus active: with it alone, filesCnt and activeFilesCnt are both 1.
        carrier->setVirus(&virus);
        elsewhere.addFile(carrier);
        // A countdown of zero makes the next update harm at once, since a countdown already at or
        // below zero is spent before delta is taken off.
        virus.nextHarm = 0.0;
    }
    // Delta is engine-wide, so it is put back to zero for the next test.
    void TearDown() override { EngineInspector::setDelta(0.0); }

    Virus virus;
    Virus other;
    // Declared after both viruses, so it is destroyed before them, while the carrier's virus still
    // exists.
    Folder elsewhere{"elsewhere"};
    File* carrier = nullptr;
};

}  // namespace

TEST(Virus, StartsInactiveWithARandomKindAndCountdown) {
    // The kind is the generator's first value modulo 3, the countdown random(10, 20) of the next.
    struct Case {
        unsigned seed;
        Virus::Type type;
        double countdown;
    };
    const Case cases[] = {
        {114, Virus::ERASING, 10},   // 19023, then 68
        {16, Virus::ERASING, 20},    // 7269, then 32261
        {5, Virus::CREATING, 13},    // 18655, then 8457
        {1, Virus::MODIFYING, 12},   // 16838, then 5758
    };
    for (const Case& c : cases) {
        // Reseeding for each case makes the new virus's two draws the first ones from that seed.
        Engine::seedRandom(c.seed);
        testsupport::CaptureStdout out;
        Virus* virus = new Virus();
        EXPECT_EQ(virus->type, c.type) << c.seed;
        EXPECT_EQ(virus->nextHarm, c.countdown) << c.seed;
        EXPECT_FALSE(virus->active);
        EXPECT_EQ(virus->filesCnt, 0);
        EXPECT_EQ(virus->activeFilesCnt, 0);
        EXPECT_FALSE(virus->isAlive());
        delete virus;
        // The kind is printed as its number, and the creation line is captured because the virus
        // was made inside the capture.
        EXPECT_EQ(outputLines(out.take()),
                  (std::vector<std::string>{"virus created " + std::to_string(c.type), "virus deleted"}));
    }
}

TEST(Virus, CountingKeepsActiveOnlyWhileItHasActiveFiles) {
    struct Step {
        // Each step calls one of these members on the same virus, so the counts build up across
        // the table.
        void (Virus::*op)();
        const char* line;
        int files;
        int activeFiles;
    };
    // The printed number follows the active flag, not activeFilesCnt: the third removal drops it
    // to 0 with no files left, while activeFilesCnt stays 1, and the next addition sets it back to
    // 1.
    const Step steps[] = {
        {&Virus::fileAdded, "virus file added, active 0", 1, 0},
        {&Virus::fileActivated, "virus file activated, active 1", 1, 1},
        {&Virus::fileAdded, "virus file added, active 1", 2, 1},
        {&Virus::fileDeactivated, "virus file deactivated, active 0", 2, 0},
        {&Virus::fileAdded, "virus file added, active 0", 3, 0},  // no active file: stays inactive
        {&Virus::fileActivated, "virus file activated, active 1", 3, 1},
        {&Virus::fileRemoved, "virus file removed, active 1", 2, 1},
        {&Virus::fileRemoved, "virus file removed, active 1", 1, 1},
        {&Virus::fileRemoved, "virus file removed, active 0", 0, 1},
        {&Virus::fileAdded, "virus file added, active 1", 1, 1},
    };
    Virus virus;
    for (const Step& step : steps) {
        testsupport::CaptureStdout out;
        (virus.*step.op)();
        EXPECT_EQ(out.take(), std::string(step.line) + "\n");
        EXPECT_EQ(virus.filesCnt, step.files) << step.line;
        EXPECT_EQ(virus.activeFilesCnt, step.activeFiles) << step.line;
    }
}

TEST_F(VirusTest, CountdownRunsOutOneCallBeforeTheHarm) {
    virus.type = Virus::MODIFYING;
    Folder tree("tree");
    tree.addFile(namedFile("a.txt"));
    // Traced at delta 0.3: the first call takes 0.5 to 0.2, the second takes it to -0.1 without
    // harm, and the third finds the countdown spent, harms and draws a new one of 10 to 20.
    virus.nextHarm = 0.5;
    EngineInspector::setDelta(0.3);
    testsupport::CaptureStdout out;
    EXPECT_FALSE(virus.update(&tree));
    EXPECT_NEAR(virus.nextHarm, 0.2, 1e-12);
    EXPECT_FALSE(virus.update(&tree));
    EXPECT_NEAR(virus.nextHarm, -0.1, 1e-12);
    EXPECT_TRUE(out.take().empty());
    testsupport::CaptureStdout harm;
    EXPECT_TRUE(virus.update(&tree));
    EXPECT_EQ(activity(harm.take()), (std::vector<std::string>{"harming...", "virus modified some file"}));
    EXPECT_GE(virus.nextHarm, 10.0);
    EXPECT_LE(virus.nextHarm, 20.0);
}

TEST_F(VirusTest, InactiveVirusWaitsWithoutCounting) {
    Folder tree("tree");
    File* file = namedFile("a.txt");
    tree.addFile(file);
    // With the carrier taken out and deleted, the virus has no files and is inactive, so update
    // neither counts down nor harms; nextHarm stays 0.0 under delta 0.3.
    elsewhere.removeFile(carrier->getName());
    delete carrier;
    ASSERT_FALSE(virus.active);
    virus.type = Virus::MODIFYING;
    EngineInspector::setDelta(0.3);
    testsupport::CaptureStdout out;
    EXPECT_FALSE(virus.update(&tree));
    EXPECT_EQ(virus.nextHarm, 0.0);
    EXPECT_TRUE(out.take().empty());
    EXPECT_EQ(file->getVirusState().virus, nullptr);
}

TEST_F(VirusTest, ErasingSparesItsOwnFiles) {
    virus.type = Virus::ERASING;
    testsupport::CaptureStdout out;
    // The only file in elsewhere is the carrier, which is its own, so nothing is erased and update
    // returns false, yet the countdown is drawn anew.
    EXPECT_FALSE(virus.update(&elsewhere));
    EXPECT_EQ(activity(out.take()), (std::vector<std::string>{"harming..."}));
    EXPECT_EQ(filesOf(elsewhere).size(), 1u);
    EXPECT_GE(virus.nextHarm, 10.0);
    EXPECT_LE(virus.nextHarm, 20.0);
}

TEST_F(VirusTest, ErasingDeletesAnotherVirusFileAndTellsThatVirus) {
    Disk disk(1000000000000LL, "Uživatel", false);
    Folder* docs = new Folder("Dokumenty");
    disk.getRootFolder()->addFolder(docs);
    File* victim = namedFile("oběť.txt");
    docs->addFile(victim);
    victim->setVirus(&other);
    // Made after the tree is built, so only what update does is logged.
    ChangeLog log(disk);
    virus.type = Virus::ERASING;

    testsupport::CaptureStdout out;
    EXPECT_TRUE(virus.update(disk.getRootFolder()));

    EXPECT_EQ(activity(out.take()),
              (std::vector<std::string>{"harming...", "mažu soubor", "virus erased some file"}));
    EXPECT_TRUE(docs->getFiles().empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_REMOVED Dokumenty oběť.txt"}));
    // Losing its only file leaves other with no active files, and it is no longer alive.
    EXPECT_FALSE(other.isAlive());
    EXPECT_EQ(other.activeFilesCnt, 0);
}

TEST_F(VirusTest, ErasingFindsNothingInAnEmptyTree) {
    virus.type = Virus::ERASING;
    Folder empty("empty");
    // With no file to erase, update returns false but still redraws the countdown.
    EXPECT_FALSE(virus.update(&empty));
    EXPECT_GE(virus.nextHarm, 10.0);
}

TEST_F(VirusTest, CreatedFilesAreOwnFilesThatAnErasingVirusSpares) {
    Folder tree("test");
    File* own = new File();
    own->setVirus(&virus);
    tree.addFile(own);
    virus.type = Virus::CREATING;

    testsupport::CaptureStdout out;
    // The created file is infected by this virus and active; together with the carrier and own,
    // the virus has three files.
    EXPECT_TRUE(virus.update(&tree));
    EXPECT_EQ(activity(out.take()), (std::vector<std::string>{"harming...", "virus created some file"}));
    ASSERT_EQ(filesOf(tree).size(), 2u);
    for (File* file : filesOf(tree)) {
        EXPECT_EQ(file->getVirusState().virus, &virus);
        EXPECT_TRUE(file->getVirusState().active);
    }
    EXPECT_EQ(virus.filesCnt, 3);
    EXPECT_EQ(virus.activeFilesCnt, 3);

    virus.type = Virus::ERASING;
    virus.nextHarm = 0.0;
    // Both files in the tree are its own, so the erasing pass finds nothing to take.
    EXPECT_FALSE(virus.update(&tree));
    EXPECT_EQ(filesOf(tree).size(), 2u);
}

TEST_F(VirusTest, CreatedFileGetsLettersAppendedOnANameClash) {
    // Seed 5 draws the folder, then a text file, then the letters 'A' + 25 and 'A' + 15.
    fixtures::OwnWordLists lists(std::vector<std::string>{"x"}, std::vector<std::string>{"y"});
    Folder tree("tree");
    // Both names are taken, so the drawn name clashes twice: x y.txt becomes x y.txtZ, which is
    // still taken, and then x y.txtZP.
    tree.addFile(namedFile("x y.txt"));
    tree.addFile(namedFile("x y.txtZ"));
    virus.type = Virus::CREATING;
    Engine::seedRandom(5);

    EXPECT_TRUE(virus.update(&tree));

    File* created = tree.getFile("x y.txtZP");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getVirusState().virus, &virus);
    EXPECT_EQ(tree.getFiles().size(), 3u);
    // The countdown is drawn after those letters, so under seed 5 it comes out as 19.
    EXPECT_EQ(virus.nextHarm, 19.0);
}

TEST_F(VirusTest, CreatingOnAReadOnlyDiskGivesUpCleanly) {
    Disk backups(1000000000000LL, "Zálohy", true);
    virus.type = Virus::CREATING;

    testsupport::CaptureStdout out;
    // The read-only disk refuses the new file, so update returns false and the counts still hold
    // only the carrier.
    EXPECT_FALSE(virus.update(backups.getRootFolder()));

    EXPECT_EQ(activity(out.take()), (std::vector<std::string>{"harming..."}));
    EXPECT_TRUE(backups.getRootFolder()->getFiles().empty());
    EXPECT_EQ(virus.filesCnt, 1);
    EXPECT_EQ(virus.activeFilesCnt, 1);
    EXPECT_TRUE(virus.active);
    EXPECT_GE(virus.nextHarm, 10.0);
    EXPECT_LE(virus.nextHarm, 20.0);
}

TEST_F(VirusTest, ErasingOnAReadOnlyDiskLeavesTheFileInPlace) {
    Disk user(1000000000000LL, "Uživatel", false);
    user.getRootFolder()->addFile(namedFile("a.txt"));
    Disk backups(1000000000000LL, "Zálohy", true);
    // The backup puts a copy of a.txt on the read-only disk, giving the erasing virus a file that
    // is not its own.
    ASSERT_TRUE(user.backup(&backups));
    virus.type = Virus::ERASING;

    testsupport::CaptureStdout out;
    // The erase is tried, as the printed line shows, but the read-only disk keeps the file and
    // update returns false.
    EXPECT_FALSE(virus.update(backups.getRootFolder()));

    EXPECT_EQ(activity(out.take()), (std::vector<std::string>{"harming...", "mažu soubor"}));
    EXPECT_EQ(filesOf(*backups.getRootFolder()).size(), 1u);
}

TEST_F(VirusTest, FileThatFillsTheDiskStaysCountedUntilTheVirusGoes) {
    // Made on the heap so the test chooses when it is deleted and can capture what that prints.
    Virus* creator = new Virus();
    creator->type = Virus::CREATING;
    creator->nextHarm = 0.0;
    File* seedFile = new File();
    seedFile->setVirus(creator);
    elsewhere.addFile(seedFile);
    // A disk of size 1 cannot hold the created file.
    Disk tiny(1, "Uživatel", false);
    ChangeLog log(tiny);

    EXPECT_TRUE(creator->update(tiny.getRootFolder()));

    // The log shows a removal first, then a change flagged as a full disk.
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[0].type, DiskChange::FILE_REMOVED);
    EXPECT_TRUE(log.changes[1].fullDisk);
    EXPECT_TRUE(tiny.getRootFolder()->getFiles().empty());
    // The taken-out file still counts: seedFile plus the stray file make two files, both active.
    EXPECT_EQ(creator->filesCnt, 2);
    EXPECT_EQ(creator->activeFilesCnt, 2);

    elsewhere.removeFile(seedFile->getName());
    delete seedFile;
    // Without seedFile, the stray file alone keeps the creator alive.
    EXPECT_TRUE(creator->isAlive());
    // The taken-out file goes with its virus, quietly.
    testsupport::CaptureStdout out;
    delete creator;
    EXPECT_EQ(out.take(), "virus deleted\n");
}

TEST_F(VirusTest, ModifyingOwnFileChangesOnlyPermissions) {
    Folder tree("tree");
    File* own = new File();
    own->setVirus(&virus);
    // Marked discovered so the test can check that modifying its own file leaves the mark alone.
    own->getVirusState().discovered = true;
    tree.addFile(own);
    virus.type = Virus::MODIFYING;
    // Seed 77: the file pick, then others 5, group 4, owner 6, then a countdown of 19.
    Engine::seedRandom(77);

    testsupport::CaptureStdout out;
    EXPECT_TRUE(virus.update(&tree));

    EXPECT_EQ(activity(out.take()), (std::vector<std::string>{"harming...", "virus modified some file"}));
    // With owner 6, group 4 and others 5 from the seed-77 draws, the permissions read 645.
    EXPECT_EQ(own->getPermissions(), 645);
    EXPECT_EQ(virus.nextHarm, 19.0);
    EXPECT_TRUE(own->getVirusState().discovered);
    // Only the carrier and own are counted, so no file changed hands.
    EXPECT_EQ(virus.filesCnt, 2);
}

TEST_F(VirusTest, ModifyingTakesOverADiscoveredFile) {
    Disk disk(1000000000000LL, "Uživatel", false);
    File* found = namedFile("nalezený.txt");
    disk.getRootFolder()->addFile(found);
    // Infected by other and marked discovered, which lets a modifying virus take the file over.
    found->setVirus(&other);
    found->getVirusState().discovered = true;
    ChangeLog log(disk);
    virus.type = Virus::MODIFYING;

    EXPECT_TRUE(virus.update(disk.getRootFolder()));

    // The takeover moves the file to this virus and clears discovered, and other, left with no
    // file, is no longer alive.
    EXPECT_EQ(found->getVirusState().virus, &virus);
    EXPECT_FALSE(found->getVirusState().discovered);
    EXPECT_FALSE(other.isAlive());
    EXPECT_EQ(virus.filesCnt, 2);
    // One takeover logs two modifications of the same file.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_MODIFIED Uživatel nalezený.txt",
                                                     "FILE_MODIFIED Uživatel nalezený.txt"}));
    disk.getRootFolder()->removeFile(found->getName());
    delete found;
}
