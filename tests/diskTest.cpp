/*
 * Tests the disk model through the changes it delivers, recorded in order by ChangeLog, and
 * through sizes read back from folders and files. The first tests cover the disk's root, the
 * removal record, the rule that takes an addition reaching the capacity out again, a listener
 * replacing itself, and compressed sizes. BackupTest builds a user disk holding Dokumenty/a.txt,
 * and its tests cover Disk::backup: the compressed, collapsed copy and its time-stamped name,
 * pruning of old backups by lowest name, numbering within one second, refusals, and how copies of
 * infected files are counted by their virus.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "engine.h"
#include "testSupport.h"
#include "virus.h"

using fixtures::ChangeLog;
using fixtures::namedFile;
using fixtures::outputLines;

// ChangeLog stores each DiskChange by value and the listener receives it by value, so the type
// must stay copyable; the build fails here if it stops being so.
static_assert(std::is_copy_constructible_v<DiskChange> && std::is_copy_assignable_v<DiskChange>);

namespace {

// Decimal, 10^12 bytes; a capacity that the disks built with it never reach in these tests.
const std::int64_t TERABYTE = 1000000000000LL;

// A user disk with one folder holding one file, and a target for its backups.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeds the engine's random generator, so the files made by namedFile and File() come out
        // the same on every run.
        Engine::seedRandom(7);
        docs = new Folder("Dokumenty");
        user.getRootFolder()->addFolder(docs);
        file = namedFile("a.txt");
        docs->addFile(file);
    }

    // Measures a backup before one is made: a compressed folder holding a copy of the user root,
    // the shape the first backup test checks against the real backup's size. The tests derive
    // exact target capacities from this number.
    std::int64_t backupSize() {
        Folder probe("probe");
        probe.addFolder(new Folder(*user.getRootFolder()));
        probe.setCompressed(true);
        return probe.getSize();
    }

    // Places an old backup on a writable target; all of them have the same size.
    void placeOld(Disk& target, const std::string& name) {
        // Every old backup holds a copy of oldContent, so the pruning test can use oldContent's
        // size as the size of one old backup.
        Folder* old = new Folder(name);
        old->addFile(new File(oldContent));
        // An ASSERT inside a void helper ends only the helper; the calling test carries on after a
        // failure here.
        ASSERT_TRUE(target.getRootFolder()->addFolder(old));
    }

    // The names of the backup folders on a disk, in their order.
    static std::vector<std::string> backupNames(const Disk& target) {
        std::vector<std::string> names;
        for (const Folder* folder : target.getRootFolder()->getFolders()) {
            names.push_back(folder->getName());
        }
        return names;
    }

    // Built with the fixture, before SetUp seeds the generator; the tests use only its size and
    // copies of it.
    File oldContent;
    // The third argument false makes the user disk writable, while most targets are built
    // read-only with true.
    Disk user{TERABYTE, "Uživatel", false};
    Folder* docs = nullptr;
    File* file = nullptr;
};

// A local time as the calendar reads it: month 1 to 12, the full year.
std::tm localTime(int day, int month, int year, int hour, int minute, int second) {
    // Only the fields the backup name reads are set; the rest stay zero. For example, localTime(3,
    // 3, 2025, ...) gives tm_mon 2 and tm_year 125.
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

}  // namespace

TEST(Disk, RootFolderNamesTheDiskAndHasNoFlags) {
    Disk disk(1000000000LL, "test", true);
    EXPECT_EQ(disk.getCapacity(), 1000000000LL);
    EXPECT_TRUE(disk.isReadOnly());
    ASSERT_NE(disk.getRootFolder(), nullptr);
    EXPECT_EQ(disk.getRootFolder()->getName(), "test");
    EXPECT_EQ(disk.getRootFolder()->getDisk(), &disk);
    EXPECT_EQ(disk.getRootFolder()->getFlag(Folder::ALL_FLAGS), 0);
}

TEST(Disk, RemovalRecordKeepsNameAndDataAfterTheFileIsGone) {
    Disk disk(TERABYTE, "root", false);
    ChangeLog log(disk);
    File* file = namedFile("report.txt");
    // Read while the file still exists, because the file is deleted before the log is examined.
    const std::int32_t data = file->getData();
    disk.getRootFolder()->addFile(file);
    disk.getRootFolder()->removeFile("report.txt");
    // Deleting the file before reading the log shows that the record keeps its own name and data
    // rather than reaching into the file.
    delete file;
    ASSERT_EQ(log.changes.size(), 2u);
    // The first change is the addition, which carries an empty removal record: an empty name and
    // zero data.
    EXPECT_EQ(log.changes[0].removedFileName, "");
    EXPECT_EQ(log.changes[0].removedFileData, 0);
    EXPECT_EQ(log.changes[1].type, DiskChange::FILE_REMOVED);
    EXPECT_EQ(log.changes[1].removedFileName, "report.txt");
    EXPECT_EQ(log.changes[1].removedFileData, data);
    EXPECT_FALSE(log.changes[1].fullDisk);
}

TEST(Disk, AdditionReachingTheCapacityIsTakenOutAgain) {
    struct Case {
        std::int64_t slack;  // capacity minus the used size after the addition
        bool full;
    };
    // A slack of 0 is already full: an addition that reaches the capacity exactly is taken out,
    // just like one that passes it by a byte.
    const Case cases[] = {{-1, true}, {0, true}, {1, false}};
    for (const Case& c : cases) {
        File* existing = namedFile("old.txt");
        File* incoming = namedFile("new.txt");
        // The capacity is built around this sum. For example, sizes 300 and 500 with a slack of 0
        // give a capacity of 800, which the second addition reaches.
        const std::int64_t used = existing->getSize() + incoming->getSize();
        Disk disk(used + c.slack, "root", false);
        Folder* folder = new Folder("Stažené");
        disk.getRootFolder()->addFolder(folder);
        folder->addFile(existing);
        // Attached after the first file is in place, so only the incoming file's changes are
        // recorded.
        ChangeLog log(disk);

        // addFile answers true even when the file is taken out again for a full disk.
        EXPECT_TRUE(folder->addFile(incoming)) << c.slack;

        if (c.full) {
            // The removal is delivered first, then the addition marked full.
            EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_REMOVED Stažené new.txt",
                                                             "FILE_ADDED Stažené new.txt full"}))
                << c.slack;
            EXPECT_EQ(incoming->getFolder(), nullptr);
            EXPECT_EQ(folder->getFile("new.txt"), nullptr);
            // Taken out, the file belongs to no folder, so the test has to free it.
            delete incoming;
        } else {
            EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_ADDED Stažené new.txt"})) << c.slack;
            EXPECT_EQ(incoming->getFolder(), folder);
        }
    }
}

// The listener runs through a copy: what it holds outlives its own replacement.
TEST(Disk, ListenerMayReplaceItselfWhileItRuns) {
    Disk disk(1000, "root", false);
    std::vector<std::string> heard;
    const std::string first = "the first listener, with a text too long to be kept inside the callback";
    // The first listener installs the second and only then reads first from its own capture, so
    // its state must outlive the replacement.
    disk.setOnChange([&disk, &heard, first](DiskChange) {
        disk.setOnChange([&heard](DiskChange) { heard.push_back("second"); });
        heard.push_back(first);
    });

    disk.getRootFolder()->addFolder(new Folder("a"));
    disk.getRootFolder()->addFolder(new Folder("b"));

    // The first addition runs the first listener, which swaps itself out; the second addition
    // reaches only its replacement.
    EXPECT_EQ(heard, (std::vector<std::string>{first, "second"}));
}

TEST(Disk, FullDiskRuleCountsCompressedSizesAndWorksWithoutListener) {
    File* probe = namedFile("x.txt");
    probe->setCompressed(true);
    const std::int64_t packed = probe->getSize();
    const std::int64_t real = probe->getRealSize();
    ASSERT_LT(packed, real);
    {
        // One byte above the packed size: the compressed file stays below the capacity, while its
        // real size, larger than packed, reaches it.
        Disk disk(packed + 1, "root", false);
        Folder* zipped = new Folder("zip");
        disk.getRootFolder()->addFolder(zipped);
        zipped->setCompressed(true);
        EXPECT_TRUE(zipped->addFile(probe));
        EXPECT_EQ(probe->getFolder(), zipped);
        EXPECT_TRUE(probe->isCompressed());
        // Moved out of the compressed folder it counts at full size and fills the disk.
        zipped->removeFile("x.txt");
        // The root is not compressed, so the file counts at its real size, reaches the capacity
        // and is taken out, all without any listener set.
        EXPECT_TRUE(disk.getRootFolder()->addFile(probe));
        EXPECT_EQ(probe->getFolder(), nullptr);
        EXPECT_FALSE(probe->isCompressed());
    }
    // The taken-out file belongs to no folder, so it is freed here, after the disk's scope has
    // ended.
    delete probe;
}

TEST_F(BackupTest, CopiesTheDiskCompressedIntoACollapsedFolder) {
    // Staré sits inside docs, which is compressed, so its copy within the backup has a source disk
    // that hears its compression.
    docs->addFolder(new Folder("Staré"));
    docs->setCompressed(true);
    const std::int64_t expected = backupSize();
    // The target is read-only, yet the backup is written to it, and the target stays read-only
    // afterwards.
    Disk target(TERABYTE, "Zálohy", true);
    ChangeLog userLog(user);
    ChangeLog targetLog(target);

    ASSERT_TRUE(user.backup(&target));

    ASSERT_EQ(target.getRootFolder()->getFolders().size(), 1u);
    Folder* backup = *target.getRootFolder()->getFolders().begin();
    const std::string name = backup->getName();
    // rfind from position 0 returning 0 is a prefix check.
    EXPECT_EQ(name.rfind("zaloha_", 0), 0u) << name;
    // 24 characters: zaloha_, then day-month-year, an underscore, and hour-minute-second, each
    // field two digits.
    EXPECT_EQ(name.size(), std::string("zaloha_03-03-25_14-02-09").size()) << name;
    EXPECT_TRUE(backup->isCollapsed());
    EXPECT_TRUE(backup->isCompressed());
    EXPECT_EQ(backup->getDisk(), &target);
    EXPECT_EQ(backup->getSize(), expected);
    Folder* rootCopy = backup->getFolder("Uživatel");
    ASSERT_NE(rootCopy, nullptr);
    EXPECT_FALSE(rootCopy->isCollapsed());
    File* copy = rootCopy->getFolder("Dokumenty")->getFile("a.txt");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isCompressed());
    EXPECT_EQ(copy->getData(), file->getData());
    EXPECT_EQ(copy->getFolder()->getDisk(), &target);
    EXPECT_TRUE(target.isReadOnly());
    // The original file stays where it was; the backup holds copies.
    EXPECT_EQ(file->getFolder(), docs);

    // Compressing the copy of a compressed folder's subfolder is heard by the source disk,
    // which the copy still names at that moment; the finished backup comes last.
    EXPECT_EQ(userLog.lines(), (std::vector<std::string>{"FOLDER_MODIFIED Staré", "FOLDER_MODIFIED " + name}));
    // The target hears only the finished backup's addition, not the folders and files inside it.
    EXPECT_EQ(targetLog.lines(), (std::vector<std::string>{"FOLDER_ADDED " + name}));
}

TEST_F(BackupTest, CopyOfExactlyTheCapacityFitsAndOneByteMoreDoesNot) {
    const std::int64_t size = backupSize();
    Disk exact(size, "Zálohy", true);
    EXPECT_TRUE(user.backup(&exact));
    Disk small(size - 1, "Zálohy", true);
    ChangeLog log(small);
    // One byte too small: the backup is refused, and the target neither gains anything nor hears
    // any change.
    EXPECT_FALSE(user.backup(&small));
    EXPECT_TRUE(small.getRootFolder()->getFolders().empty());
    EXPECT_TRUE(log.changes.empty());
    EXPECT_TRUE(small.isReadOnly());
}

TEST_F(BackupTest, PruningRemovesTheLowestNamesFirst) {
    // Room for the new backup once two of the three old ones are gone, not after one.
    Disk tight(backupSize() + oldContent.getSize(), "Zálohy", false);
    placeOld(tight, "zaloha_15-01-25_10-10-00");
    placeOld(tight, "zaloha_03-02-25_10-10-00");  // newer, but lower by name
    placeOld(tight, "zaloha_20-01-25_10-10-00");
    ChangeLog log(tight);

    ASSERT_TRUE(user.backup(&tight));

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The names compare as text, with the day first, so 03-02 sorts below 15-01, even though it is
    // the later date.
    EXPECT_EQ(lines[0], "FOLDER_REMOVED zaloha_03-02-25_10-10-00");
    EXPECT_EQ(lines[1], "FOLDER_REMOVED zaloha_15-01-25_10-10-00");
    EXPECT_EQ(lines[2].rfind("FOLDER_ADDED zaloha_", 0), 0u);
    EXPECT_NE(tight.getRootFolder()->getFolder("zaloha_20-01-25_10-10-00"), nullptr);
    // A writable target stays writable after the backup.
    EXPECT_FALSE(tight.isReadOnly());
}

TEST_F(BackupTest, NameIsTheDayMonthYearHourMinuteAndSecond) {
    struct Case {
        std::tm when;
        const char* name;
    };
    const Case cases[] = {
        {localTime(3, 3, 2025, 19, 11, 25), "zaloha_03-03-25_19-11-25"},
        {localTime(3, 3, 2025, 0, 5, 9), "zaloha_03-03-25_00-05-09"},
        {localTime(31, 12, 1999, 23, 59, 59), "zaloha_31-12-99_23-59-59"},
        {localTime(5, 1, 2010, 12, 0, 0), "zaloha_05-01-10_12-00-00"},
    };
    for (const Case& c : cases) {
        Disk target(TERABYTE, "Zálohy", true);
        // This overload takes the time for the name from the given tm instead of the clock.
        ASSERT_TRUE(user.backup(&target, c.when)) << c.name;
        EXPECT_EQ(backupNames(target), std::vector<std::string>{c.name});
    }
}

TEST_F(BackupTest, BackupsInTwoMinutesOfOneHourAreBothMade) {
    Disk target(TERABYTE, "Zálohy", true);
    ChangeLog log(target);
    EXPECT_TRUE(user.backup(&target, localTime(3, 3, 2025, 19, 11, 25)));
    EXPECT_TRUE(user.backup(&target, localTime(3, 3, 2025, 19, 12, 25)));
    // The names differ by one minute, and a terabyte leaves no reason to prune either backup.
    EXPECT_EQ(backupNames(target), (std::vector<std::string>{"zaloha_03-03-25_19-11-25", "zaloha_03-03-25_19-12-25"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_ADDED zaloha_03-03-25_19-11-25",
                                                     "FOLDER_ADDED zaloha_03-03-25_19-12-25"}));
}

TEST_F(BackupTest, BackupsWithinOneSecondAreNumbered) {
    // Room for two backups: the third one prunes by name, so the unnumbered one goes.
    Disk target(2 * backupSize(), "Zálohy", true);
    ChangeLog log(target);
    const std::tm second = localTime(3, 3, 2025, 14, 5, 9);
    EXPECT_TRUE(user.backup(&target, second));
    EXPECT_TRUE(user.backup(&target, second));
    // The second backup made within the same second gets the suffix _2. The unnumbered name is a
    // prefix of the numbered ones, so it sorts lowest and is the first one pruned.
    EXPECT_EQ(backupNames(target), (std::vector<std::string>{"zaloha_03-03-25_14-05-09", "zaloha_03-03-25_14-05-09_2"}));
    EXPECT_TRUE(user.backup(&target, second));
    EXPECT_EQ(backupNames(target),
              (std::vector<std::string>{"zaloha_03-03-25_14-05-09_2", "zaloha_03-03-25_14-05-09_3"}));
    // The pruning is delivered before the addition it makes room for.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "FOLDER_ADDED zaloha_03-03-25_14-05-09",
                               "FOLDER_ADDED zaloha_03-03-25_14-05-09_2",
                               "FOLDER_REMOVED zaloha_03-03-25_14-05-09",
                               "FOLDER_ADDED zaloha_03-03-25_14-05-09_3",
                           }));
    EXPECT_TRUE(target.isReadOnly());
}

TEST_F(BackupTest, FilesInTheTargetRootStopThePruning) {
    const std::int64_t size = backupSize();
    File* loose = namedFile("loose.txt");
    const std::int64_t looseSize = loose->getSize();
    // Even with every old backup pruned, the loose file leaves one byte too few for the backup.
    Disk target(size + looseSize - 1, "Zálohy", false);
    target.getRootFolder()->addFile(loose);
    ASSERT_EQ(loose->getFolder(), target.getRootFolder());
    placeOld(target, "zaloha_01-01-25_00-12-00");
    ChangeLog log(target);

    EXPECT_FALSE(user.backup(&target));

    // The old backup was pruned in vain; the loose file stays.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_REMOVED zaloha_01-01-25_00-12-00"}));
    // The pruned folder is not restored when the backup is refused.
    EXPECT_TRUE(target.getRootFolder()->getFolders().empty());
    EXPECT_EQ(target.getRootFolder()->getFile("loose.txt"), loose);
    EXPECT_FALSE(target.isReadOnly());
}

TEST_F(BackupTest, BackupCopiesOfInfectedFilesStayCountedButInactive) {
    Virus virus;
    file->setVirus(&virus);
    Disk target(TERABYTE, "Zálohy", true);
    {
        testsupport::CaptureStdout out;
        // The output shows the copy counted by the virus, activated, and then deactivated.
        ASSERT_TRUE(user.backup(&target));
        EXPECT_EQ(outputLines(out.take()), (std::vector<std::string>{
                                              "virus file added, active 1",
                                              "virus file activated, active 1",
                                              "virus file deactivated, active 1",
                                          }));
    }
    // The original and its copy are both counted, but only the original counts as active.
    EXPECT_EQ(virus.filesCnt, 2);
    EXPECT_EQ(virus.activeFilesCnt, 1);
    EXPECT_TRUE(file->getVirusState().active);
    std::vector<File*> copies;
    target.getRootFolder()->getAllFilesRecursively(copies);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->getVirusState().virus, &virus);
    EXPECT_FALSE(copies[0]->getVirusState().active);

    // With the original gone, only the backup copy keeps the virus alive, inactive.
    docs->removeFile("a.txt");
    delete file;
    // The inactive backup copy alone keeps the virus alive after the original is deleted.
    EXPECT_TRUE(virus.isAlive());
    EXPECT_FALSE(virus.active);
}

TEST_F(BackupTest, RefusedBackupReleasesItsInfectedCopies) {
    Virus virus;
    file->setVirus(&virus);
    Disk small(1, "Zálohy", true);
    // A capacity of 1 refuses the backup; the checks below show the virus is back to counting only
    // the original.
    EXPECT_FALSE(user.backup(&small));
    EXPECT_EQ(virus.filesCnt, 1);
    EXPECT_EQ(virus.activeFilesCnt, 1);
    EXPECT_TRUE(virus.active);
    // The disk goes before the virus, as in the game.
    docs->removeFile("a.txt");
    delete file;
}

// Only a backup that could fit after pruning may prune: one larger than the target as a whole
// is refused before any old backup is touched.
TEST_F(BackupTest, BackupLargerThanTheWholeTargetKeepsEveryOldBackup) {
    // Draws random files until one has the requested type; the loop ends only if File() can
    // produce that type.
    const auto ofType = [](File::Type type) {
        File* f = new File();
        while (f->getType() != type) {
            delete f;
            f = new File();
        }
        return f;
    };
    // The video makes the backup far larger than any of the old text backups.
    ASSERT_TRUE(docs->addFile(ofType(File::VIDEO)));
    const std::int64_t size = backupSize();
    // Each old backup holds one text of at most 100000 bytes, far below the video.
    Disk target(size - 1, "Zálohy", false);
    const std::vector<std::string> old = {"zaloha_01-01-25_08-00-00", "zaloha_02-01-25_08-00-00",
                                          "zaloha_03-01-25_08-00-00"};
    for (const std::string& name : old) {
        auto* backup = new Folder(name);
        backup->addFile(ofType(File::TEXT));
        ASSERT_TRUE(target.getRootFolder()->addFolder(backup));
    }
    // Measured before the attempt, so the check after it can show that nothing was removed.
    const std::int64_t used = target.getRootFolder()->getSize();
    ASSERT_GT(used, 0);
    ASSERT_LE(used, target.getCapacity());
    ChangeLog targetLog(target);
    ChangeLog userLog(user);

    EXPECT_FALSE(user.backup(&target));

    EXPECT_EQ(backupNames(target), old);
    EXPECT_EQ(target.getRootFolder()->getSize(), used);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty log.
    EXPECT_TRUE(targetLog.changes.empty()) << targetLog.lines().front();
    EXPECT_FALSE(target.isReadOnly());
    EXPECT_TRUE(userLog.changes.empty()) << "a refused backup was announced: " << userLog.lines().front();
}
