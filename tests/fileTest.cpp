#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "engine.h"
#include "file.h"
#include "testSupport.h"
#include "utils.h"
#include "virus.h"

using fixtures::ChangeLog;
using fixtures::namedFile;
using fixtures::outputLines;

namespace {

std::vector<std::string> loadList(const char* path) {
    std::ifstream in(path);
    return readWordList(in);
}

struct Kind {
    int permissions;
    int sizeFrom, sizeTo;
    int ratioFrom, ratioTo;
    double ratioDivisor;
    const char* extension;
};

const Kind KINDS[] = {
    {755, 1000000, 10000000, 150, 300, 100.0, ".exe"},
    {644, 1000, 100000, 100, 200, 10.0, ".txt"},
    {644, 100000, 10000000, 100, 130, 100.0, ".img"},
    {644, 100000000, 1000000000, 100, 110, 100.0, ".avi"},
};

// What a random download drawn from `seed` must come out as: the draws in their fixed order.
struct Download {
    int type;
    int permissions;
    std::int64_t size;
    double ratio;
    std::string name;
    std::int32_t data;
    bool randomPermissions;
};

Download predict(unsigned seed, const std::vector<std::string>& adjectives, const std::vector<std::string>& nouns) {
    Engine::seedRandom(seed);
    Download d;
    d.type = Engine::nextRandom() % 4;
    const Kind& kind = KINDS[d.type];
    d.permissions = kind.permissions;
    d.size = Engine::random(kind.sizeFrom, kind.sizeTo);
    d.ratio = Engine::random(kind.ratioFrom, kind.ratioTo) / kind.ratioDivisor;
    d.name = adjectives[Engine::random(0, static_cast<int>(adjectives.size()) - 1)];
    d.name += " " + nouns[Engine::random(0, static_cast<int>(nouns.size()) - 1)] + kind.extension;
    d.randomPermissions = Engine::random(0, 1000000) > 900000;
    if (d.randomPermissions) {
        const int owner = Engine::random(0, 7);
        const int group = Engine::random(0, 7);
        const int others = Engine::random(0, 7);
        d.permissions = owner * 100 + group * 10 + others;
    }
    d.data = Engine::random(0, 2000000000);
    return d;
}

}  // namespace

TEST(File, RandomDownloadDrawsInItsFixedOrder) {
    const std::vector<std::string> adjectives = loadList("res/files/pridavna");
    const std::vector<std::string> nouns = loadList("res/files/jmena");
    ASSERT_FALSE(adjectives.empty());
    ASSERT_FALSE(nouns.empty());
    std::set<int> kinds;
    int randomPermissions = 0;
    int roundingWouldDiffer = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const Download expected = predict(seed, adjectives, nouns);
        Engine::seedRandom(seed);
        File file;
        ASSERT_EQ(file.getType(), expected.type) << seed;
        EXPECT_EQ(file.getPermissions(), expected.permissions) << seed;
        EXPECT_EQ(file.getRealSize(), expected.size) << seed;
        EXPECT_EQ(file.getName(), expected.name) << seed;
        EXPECT_EQ(file.getData(), expected.data) << seed;
        EXPECT_EQ(file.getSize(), expected.size) << seed;
        file.setCompressed(true);
        const double quotient = expected.size / expected.ratio;
        EXPECT_EQ(file.getSize(), static_cast<std::int64_t>(quotient)) << seed;
        EXPECT_EQ(file.getRealSize(), expected.size) << seed;
        file.setCompressed(false);
        EXPECT_EQ(file.getSize(), expected.size) << seed;
        EXPECT_EQ(file.getFolder(), nullptr);
        EXPECT_EQ(file.getVirusState().virus, nullptr);
        kinds.insert(expected.type);
        randomPermissions += expected.randomPermissions ? 1 : 0;
        roundingWouldDiffer += (quotient - static_cast<std::int64_t>(quotient)) >= 0.5 ? 1 : 0;
    }
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_GT(randomPermissions, 0);
    EXPECT_GT(roundingWouldDiffer, 0);
}

TEST(File, RatioOfOneStoresTheRealSize) {
    for (unsigned seed = 1; seed < 2000; ++seed) {
        Engine::seedRandom(seed);
        const int type = Engine::nextRandom() % 4;
        if (type != File::IMAGE && type != File::VIDEO) {
            continue;
        }
        Engine::random(0, 1);  // the size
        if (Engine::random(100, type == File::IMAGE ? 130 : 110) != 100) {
            continue;
        }
        Engine::seedRandom(seed);
        File file;
        file.setCompressed(true);
        EXPECT_EQ(file.getSize(), file.getRealSize());
        return;
    }
    FAIL() << "no seed draws the ratio 1.00";
}

TEST(File, CopyKeepsContentAndCarriesAnActiveInfection) {
    Virus virus;
    File original;
    original.setVirus(&virus);
    original.getVirusState().active = false;  // as a backup deactivates its copies
    virus.fileDeactivated();
    original.getVirusState().discovered = true;
    original.setCompressed(true);
    Folder holder("holder");
    File* placed = new File(original);
    holder.addFile(placed);

    File copy(*placed);

    EXPECT_EQ(copy.getName(), original.getName());
    EXPECT_EQ(copy.getType(), original.getType());
    EXPECT_EQ(copy.getPermissions(), original.getPermissions());
    EXPECT_EQ(copy.getRealSize(), original.getRealSize());
    EXPECT_EQ(copy.getData(), original.getData());
    EXPECT_EQ(copy.getFolder(), nullptr);
    EXPECT_FALSE(copy.isCompressed());  // the copy inherited the folder's mark, not the original's
    EXPECT_EQ(copy.getVirusState().virus, &virus);
    EXPECT_TRUE(copy.getVirusState().active);
    EXPECT_TRUE(copy.getVirusState().discovered);
    EXPECT_EQ(virus.filesCnt, 3);
    EXPECT_EQ(virus.activeFilesCnt, 2);

    File clean;
    File cleanCopy(clean);
    EXPECT_EQ(cleanCopy.getVirusState().virus, nullptr);
    EXPECT_FALSE(cleanCopy.getVirusState().active);
    holder.removeFile(placed->getName());
    delete placed;
}

TEST(File, InfectionCountsAndPrintsEachStep) {
    Virus first;
    Virus second;
    File* file = new File();
    {
        testsupport::CaptureStdout out;
        file->setVirus(&first);
        EXPECT_EQ(outputLines(out.take()), (std::vector<std::string>{"virus file added, active 0",
                                                                    "virus file activated, active 1"}));
    }
    file->getVirusState().discovered = true;
    {
        testsupport::CaptureStdout out;
        file->setVirus(&first);  // the same virus again: every step runs
        EXPECT_EQ(outputLines(out.take()),
                  (std::vector<std::string>{"virus file removed, active 0", "virus file deactivated, active 0",
                                            "virus file added, active 0", "virus file activated, active 1"}));
    }
    EXPECT_FALSE(file->getVirusState().discovered);
    EXPECT_EQ(first.filesCnt, 1);
    EXPECT_EQ(first.activeFilesCnt, 1);

    file->setVirus(&second);
    EXPECT_EQ(first.filesCnt, 0);
    EXPECT_EQ(first.activeFilesCnt, 0);
    EXPECT_FALSE(first.active);
    EXPECT_FALSE(first.isAlive());
    EXPECT_EQ(second.filesCnt, 1);
    EXPECT_TRUE(second.active);

    {
        testsupport::CaptureStdout out;
        delete file;
        EXPECT_EQ(outputLines(out.take()), (std::vector<std::string>{"virus file removed, active 0",
                                                                    "virus file deactivated, active 0"}));
    }
    EXPECT_FALSE(second.isAlive());
}

TEST(File, DeletingAnInactiveCopyOnlyRemovesIt) {
    Virus virus;
    File active;
    active.setVirus(&virus);
    File* inactive = new File(active);
    inactive->getVirusState().active = false;
    virus.fileDeactivated();
    testsupport::CaptureStdout out;
    delete inactive;
    EXPECT_EQ(outputLines(out.take()), (std::vector<std::string>{"virus file removed, active 1"}));
    EXPECT_EQ(virus.filesCnt, 1);
    EXPECT_EQ(virus.activeFilesCnt, 1);
}

TEST(File, RenameInAFolderResortsAndReports) {
    Disk disk(1000000000000LL, "root", false);
    Folder* folder = new Folder("f");
    disk.getRootFolder()->addFolder(folder);
    File* b = namedFile("b.txt");
    File* c = namedFile("c.txt");
    folder->addFile(b);
    folder->addFile(c);
    ChangeLog log(disk);

    c->setName("a.txt");

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_REMOVED f c.txt", "FILE_ADDED f a.txt",
                                                     "FILE_MODIFIED f a.txt"}));
    EXPECT_EQ(log.changes[0].removedFileName, "c.txt");
    EXPECT_EQ(*folder->getFiles().begin(), c);
    EXPECT_EQ(folder->getFile("a.txt"), c);
    EXPECT_EQ(folder->getFile("c.txt"), nullptr);
}

TEST(File, RenameOntoATakenNameChangesNothing) {
    Disk disk(1000000000000LL, "root", false);
    Folder* folder = disk.getRootFolder();
    File* a = namedFile("a.txt");
    File* b = namedFile("b.txt");
    folder->addFile(a);
    folder->addFile(b);
    ChangeLog log(disk);

    b->setName("a.txt");

    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(b->getName(), "b.txt");
    EXPECT_EQ(folder->getFile("a.txt"), a);
    EXPECT_EQ(folder->getFile("b.txt"), b);
    EXPECT_EQ(b->getFolder(), folder);
}

TEST(File, RenameOnAReadOnlyDiskChangesNothing) {
    Disk user(1000000000000LL, "Uživatel", false);
    user.getRootFolder()->addFile(namedFile("a.txt"));
    Disk backups(1000000000000LL, "Zálohy", true);
    ASSERT_TRUE(user.backup(&backups));
    std::vector<File*> copies;
    backups.getRootFolder()->getAllFilesRecursively(copies);
    ASSERT_EQ(copies.size(), 1u);
    File* copy = copies[0];
    Folder* holder = copy->getFolder();
    ChangeLog log(backups);

    copy->setName("b.txt");

    EXPECT_EQ(copy->getName(), "a.txt");
    EXPECT_EQ(holder->getFile("a.txt"), copy);
    EXPECT_EQ(copy->getFolder(), holder);
    EXPECT_TRUE(log.changes.empty());
}

TEST(File, PermissionsAndInfectionReportAModification) {
    Disk disk(1000000000000LL, "root", false);
    File* file = namedFile("a.txt");
    disk.getRootFolder()->addFile(file);
    ChangeLog log(disk);
    Virus virus;
    file->setPermissions(700);
    file->setVirus(&virus);
    EXPECT_EQ(file->getPermissions(), 700);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_MODIFIED root a.txt", "FILE_MODIFIED root a.txt"}));
    disk.getRootFolder()->removeFile("a.txt");
    delete file;
}

TEST(File, NameIsEnoughWithoutWordListFiles) {
    testsupport::ScratchDir scratch;
    std::remove("res");  // only the link into the source tree
    std::string name;
    {
        testsupport::CaptureStdout out;
        File file;
        name = file.getName();
        EXPECT_EQ(out.take(), "Soubor nejde otevrit\n");
    }
    EXPECT_NE(name.find(' '), std::string::npos) << name;
    const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
    EXPECT_TRUE(extension == ".exe" || extension == ".txt" || extension == ".img" || extension == ".avi") << name;
}

TEST(FileComparator, OrdersNamesByUnsignedBytesWithCase) {
    struct Case {
        const char* a;
        const char* b;
        bool aFirst;
    };
    const Case cases[] = {
        {"A.txt", "a.txt", true}, {"a.txt", "A.txt", false}, {"a.txt", "a.txt", false},
        {"ab", "abc", true},      {"z", "ž", true},          {"Ž", "a", false},
    };
    FileComparator less;
    for (const Case& c : cases) {
        File a;
        File b;
        a.setName(c.a);
        b.setName(c.b);
        EXPECT_EQ(less(&a, &b), c.aFirst) << c.a << " / " << c.b;
    }
}

TEST(WordList, SplitsLinesLikeTheFileFormatSays) {
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"", {}},
        {"modrý\nstarý\n", {"modrý", "starý"}},
        {"modrý\r\nstarý\r\n", {"modrý", "starý"}},
        {"modrý\nstarý", {"modrý", "starý"}},
        {"modrý\r\nstarý", {"modrý", "starý"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {" mezera \n", {" mezera "}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(readWordList(in), c.entries) << testing::PrintToString(c.text);
    }
}

TEST(WordList, NamesComeOutOfTheListsOrAFallbackWord) {
    Engine::seedRandom(3);
    EXPECT_EQ(composeName({}, {}), "nový soubor");
    EXPECT_EQ(composeName({"zelený"}, {}), "zelený soubor");
    EXPECT_EQ(composeName({"zelený"}, {"stůl"}), "zelený stůl");
    // An empty list still takes its draw, so what follows is drawn as with a one-word list.
    Engine::seedRandom(5);
    composeName({}, {});
    const int afterEmpty = Engine::nextRandom();
    Engine::seedRandom(5);
    composeName({"a"}, {"b"});
    EXPECT_EQ(Engine::nextRandom(), afterEmpty);
    // The adjective is drawn first.
    Engine::seedRandom(11);
    const int first = Engine::random(0, 1);
    const int second = Engine::random(0, 1);
    Engine::seedRandom(11);
    EXPECT_EQ(composeName({"x", "y"}, {"p", "q"}), std::string(first ? "y" : "x") + " " + (second ? "q" : "p"));
}

TEST(WordList, ShippedListsHoldShortMasculineWords) {
    struct ListCase {
        const char* path;
        const char* endings;  // the last letter of each entry must be one of these
        bool endingAllowed;
    };
    const ListCase lists[] = {
        {"res/files/pridavna", "ýí", true},
        {"res/files/jmena", "aeéěiíouůyý", false},  // masculine nouns end in a consonant here
    };
    for (const ListCase& list : lists) {
        std::ifstream raw(list.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find('\r'), std::string::npos) << list.path;
        const std::vector<std::string> words = loadList(list.path);
        EXPECT_GE(words.size(), 250u) << list.path;
        EXPECT_LE(words.size(), 400u) << list.path;
        std::u16string endings;
        utf8toWStr(endings, list.endings);
        std::set<std::string> seen;
        for (const std::string& word : words) {
            std::u16string wide;
            utf8toWStr(wide, word);
            std::string back;
            wstrToUtf8(back, wide);
            EXPECT_EQ(back, word) << "not UTF-8: " << word;
            ASSERT_FALSE(wide.empty()) << list.path;
            EXPECT_LE(wide.size(), 14u) << word;
            EXPECT_EQ(word.find(' '), std::string::npos) << word;
            const bool endsAllowed = endings.find(wide.back()) != std::u16string::npos;
            EXPECT_EQ(endsAllowed, list.endingAllowed) << word;
            EXPECT_TRUE(seen.insert(word).second) << "twice: " << word;
        }
    }
}
