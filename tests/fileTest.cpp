#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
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

// Lists whose words a name can be checked against: five adjectives, four nouns.
const std::vector<std::string> ADJECTIVES = {"modrý", "zelený", "starý", "rychlý", "tichý"};
const std::vector<std::string> NOUNS = {"stůl", "dům", "vlak", "strom"};

// What the random download drawn from one seed of the generator is, worked out by hand from
// the generator's values: kind, permissions, size, stored size when compressed, name, data.
struct DownloadCase {
    const char* what;
    unsigned seed;
    File::Type type;
    int permissions;
    std::int64_t size;
    std::int64_t compressedSize;
    const char* name;
    std::int32_t data;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << "seed " << c.seed << " (" << c.what << ")"; }

class RandomDownload : public ::testing::TestWithParam<DownloadCase> {};

}  // namespace

TEST_P(RandomDownload, ComesOutOfTheSeedAsDrawn) {
    const DownloadCase& c = GetParam();
    fixtures::OwnWordLists lists(ADJECTIVES, NOUNS);
    Engine::seedRandom(c.seed);
    File file;
    EXPECT_EQ(file.getType(), c.type);
    EXPECT_EQ(file.getPermissions(), c.permissions);
    EXPECT_EQ(file.getRealSize(), c.size);
    EXPECT_EQ(file.getSize(), c.size);
    EXPECT_EQ(file.getName(), c.name);
    EXPECT_EQ(file.getData(), c.data);
    EXPECT_FALSE(file.isCompressed());
    EXPECT_EQ(file.getFolder(), nullptr);
    EXPECT_EQ(file.getVirusState().virus, nullptr);
    file.setCompressed(true);
    EXPECT_EQ(file.getSize(), c.compressedSize);
    EXPECT_EQ(file.getRealSize(), c.size);
    file.setCompressed(false);
    EXPECT_EQ(file.getSize(), c.size);
}

// The stored sizes are the quotients cut toward zero: 1839683 / 1.09 = 1687782.57, and
// 74014 / 13.2 = 5607.12; 173418378 / 1.05 is whole.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomDownload,
    ::testing::Values(
        DownloadCase{"image", 1, File::IMAGE, 644, 1839683, 1687782, "starý strom.img", 1404461806},
        DownloadCase{"executable", 2, File::EXECUTABLE, 755, 7267067, 3688866, "starý vlak.exe", 1829645680},
        DownloadCase{"video", 3, File::VIDEO, 644, 295205542, 286607322, "zelený vlak.avi", 254707480},
        DownloadCase{"text", 4, File::TEXT, 644, 74014, 5607, "modrý dům.txt", 679830317},
        DownloadCase{"textWithRandomPermissions", 16, File::TEXT, 643, 98471, 7187, "starý vlak.txt", 291024506},
        DownloadCase{"executableWithRandomPermissions", 19, File::EXECUTABLE, 435, 5916807, 2858360,
                     "modrý stůl.exe", 1499374371},
        DownloadCase{"videoWithRandomPermissionsOwnerNone", 45, File::VIDEO, 57, 173418378, 165160360,
                     "zelený strom.avi", 638142033},
        DownloadCase{"imageOfRatioOne", 183, File::IMAGE, 644, 9234092, 9234092, "tichý strom.img", 778038881}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) {
        return "seed" + std::to_string(info.param.seed) + "_" + info.param.what;
    });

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

namespace {

// Which word-list files are there, and what the first download of seed 4 (a text) is called.
struct MissingListCase {
    const char* what;
    bool adjectives;
    bool nouns;
    const char* name;
};

void PrintTo(const MissingListCase& c, std::ostream* os) { *os << c.what; }

class MissingWordList : public ::testing::TestWithParam<MissingListCase> {};

}  // namespace

TEST_P(MissingWordList, IsReportedAtEachNameAndStoodInFor) {
    const MissingListCase& c = GetParam();
    using Words = std::optional<std::vector<std::string>>;
    fixtures::OwnWordLists lists(c.adjectives ? Words({"zelený"}) : std::nullopt,
                                 c.nouns ? Words({"stůl"}) : std::nullopt);
    Engine::seedRandom(4);
    testsupport::CaptureStdout out;
    File first;
    File second;
    const std::string line = c.adjectives && c.nouns ? "" : "Soubor nejde otevrit\n";
    EXPECT_EQ(out.take(), line + line);
    EXPECT_EQ(first.getName(), c.name);
}

INSTANTIATE_TEST_SUITE_P(Lists, MissingWordList,
                         ::testing::Values(MissingListCase{"bothThere", true, true, "zelený stůl.txt"},
                                           MissingListCase{"adjectivesMissing", false, true, "nový stůl.txt"},
                                           MissingListCase{"nounsMissing", true, false, "zelený soubor.txt"},
                                           MissingListCase{"bothMissing", false, false, "nový soubor.txt"}),
                         [](const ::testing::TestParamInfo<MissingListCase>& info) { return info.param.what; });

// A list that holds words is not read again, so its file may go without a word said; a list that
// an empty file left empty is read again at the next name, and takes what its file holds by then.
TEST(WordList, FileIsReadUntilItsListHoldsWords) {
    fixtures::OwnWordLists lists(std::vector<std::string>{"zelený"}, std::vector<std::string>{});
    Engine::seedRandom(4);
    testsupport::CaptureStdout out;
    File first;
    std::remove("res/files/pridavna");
    {
        std::ofstream nouns("res/files/jmena", std::ios::binary);
        nouns << "stůl\n";
    }
    File second;
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(first.getName(), "zelený soubor.txt");
    const std::string name = second.getName();
    EXPECT_EQ(name.substr(0, name.rfind('.')), "zelený stůl");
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
    const std::string word(WORD_LIMIT, 'm');
    const std::string longer(WORD_LIMIT + 1, 'm');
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
        // A line longer than WORD_LIMIT bytes, its break not counted, is no word.
        {word + "\n" + longer + "\nb\n", {word, "b"}},
        {word + "\r\n" + longer + "\r\nb", {word, "b"}},
        {"a\n" + longer, {"a"}},
        {word + "\r", {}},
        {longer + "\n" + longer + "\r\n" + std::string(64 * 1024, 'm'), {}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(readWordList(in), c.entries)
            << "case " << &c - cases << ": " << testing::PrintToString(c.text.substr(0, 300));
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
    // The adjective is drawn first: seed 11 gives 21381 (index 1), then 12504 (index 0).
    Engine::seedRandom(11);
    EXPECT_EQ(composeName({"x", "y"}, {"p", "q"}), "y p");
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
