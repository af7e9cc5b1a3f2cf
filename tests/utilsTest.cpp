#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "engine.h"
#include "utils.h"

using fixtures::namedFile;

namespace {

// The user disk's usual layout with one file in Stažené and one deeper in Dokumenty.
class FilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder* root = disk.getRootFolder();
        downloads = new Folder("Stažené");
        documents = new Folder("Dokumenty");
        school = new Folder("Škola");
        root->addFolder(downloads);
        root->addFolder(documents);
        documents->addFolder(school);
        fresh = namedFile("x.txt");
        downloads->addFile(fresh);
        essay = namedFile("sloh.txt");
        school->addFile(essay);
    }

    Disk disk{1000000000000LL, "Uživatel", false};
    Folder* downloads = nullptr;
    Folder* documents = nullptr;
    Folder* school = nullptr;
    File* fresh = nullptr;
    File* essay = nullptr;
};

std::u16string wide(const std::string& utf8) {
    std::u16string out;
    utf8toWStr(out, utf8);
    return out;
}

std::string narrow(const std::u16string& units) {
    std::string out;
    wstrToUtf8(out, units);
    return out;
}

}  // namespace

TEST_F(FilePathTest, AddressListsNamesInnermostFirstWithoutTheRoot) {
    struct Case {
        File* file;
        std::vector<std::string> path;
    };
    File* top = namedFile("top.txt");
    disk.getRootFolder()->addFile(top);
    const Case cases[] = {
        {fresh, {"x.txt", "Stažené"}},
        {essay, {"sloh.txt", "Škola", "Dokumenty"}},
        {top, {"top.txt"}},
    };
    for (const Case& c : cases) {
        const FilePath address = getFilePath(c.file);
        EXPECT_TRUE(address.valid);
        EXPECT_EQ(address.disk, &disk);
        EXPECT_EQ(address.path, c.path);
        EXPECT_EQ(getFileFromPath(address), c.file);
    }
}

TEST_F(FilePathTest, FileInNoFolderHasNoValidAddress) {
    File loose;
    const FilePath address = getFilePath(&loose);
    EXPECT_FALSE(address.valid);
    EXPECT_EQ(address.disk, nullptr);
    EXPECT_EQ(address.path, std::vector<std::string>{loose.getName()});
    EXPECT_EQ(getFileFromPath(address), nullptr);
    EXPECT_EQ(getFileFromPath(FilePath()), nullptr);
}

TEST_F(FilePathTest, AddressLeadsNowhereAfterMoveRenameOrFolderRename) {
    const FilePath ofFresh = getFilePath(fresh);
    const FilePath ofEssay = getFilePath(essay);

    downloads->removeFile("x.txt");
    documents->addFile(fresh);
    EXPECT_EQ(getFileFromPath(ofFresh), nullptr);
    documents->removeFile("x.txt");
    downloads->addFile(fresh);
    EXPECT_EQ(getFileFromPath(ofFresh), fresh);  // found again by names

    fresh->setName("y.txt");
    EXPECT_EQ(getFileFromPath(ofFresh), nullptr);

    school->setName("škola");  // a Czech letter changes case: another name
    EXPECT_EQ(getFileFromPath(ofEssay), nullptr);
    // A file named like the missing folder, in the last folder reached, is not the file.
    documents->addFile(namedFile("Škola"));
    EXPECT_EQ(getFileFromPath(ofEssay), nullptr);
    school->setName("Škola");
    documents->setName("DOKUMENTY");  // only ASCII case: still the same folder
    EXPECT_EQ(getFileFromPath(ofEssay), essay);
    EXPECT_EQ(ofEssay.path.back(), "Dokumenty");  // the caller's address is untouched
}

TEST_F(FilePathTest, SubfolderNamedLikeTheFileDoesNotHideIt) {
    downloads->addFolder(new Folder("X.TXT"));
    EXPECT_EQ(getFileFromPath(getFilePath(fresh)), fresh);
}

TEST(RandomPick, DrawsTheIndexWithEngineRandom) {
    Folder root("root");
    Folder* a = new Folder("a");
    Folder* b = new Folder("b");
    Folder* hidden = new Folder("hidden");
    root.addFolder(a);
    root.addFolder(b);
    a->addFolder(hidden);
    a->setCollapsed(true);
    a->addFile(namedFile("1.txt"));
    b->addFile(namedFile("2.txt"));
    hidden->addFile(namedFile("3.txt"));
    // The files in pick order are 1.txt, 3.txt (below the collapsed a), 2.txt; the folders root,
    // a, hidden, b. The file is picked first, with random(0, 2) of the seed's first value, then
    // the folder with random(0, 3) of its second.
    struct Case {
        unsigned seed;
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {18, "1.txt", "root"},    // 8177, 842
        {1, "3.txt", "a"},        // 16838, 5758
        {19, "2.txt", "hidden"},  // 25016, 17901
        {10, "1.txt", "b"},       // 4543, 28214
    };
    for (const Case& c : cases) {
        Engine::seedRandom(c.seed);
        File* file = findRandomFile(&root);
        Folder* folder = findRandomFolder(&root);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getName(), c.file) << c.seed;
        EXPECT_EQ(folder->getName(), c.folder) << c.seed;
    }
}

TEST(RandomPick, EdgesOfTheTree) {
    Folder lonely("lonely");
    Engine::seedRandom(9);
    EXPECT_EQ(findRandomFile(&lonely), nullptr);
    const int next = Engine::nextRandom();
    Engine::seedRandom(9);
    EXPECT_EQ(findRandomFile(&lonely), nullptr);
    EXPECT_EQ(Engine::nextRandom(), next);  // nothing to pick takes no draw
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(findRandomFolder(&lonely), &lonely);
    }
    Folder* sub = new Folder("sub");
    lonely.addFolder(sub);
    File* deep = namedFile("deep.txt");
    sub->addFile(deep);
    EXPECT_EQ(findRandomFile(&lonely), deep);
}

TEST(FileSizeToStr, FormatsWithTwoDecimalsAndBinaryUnits) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00 B"},
        {1023, "1023.00 B"},
        {1024, "1.00 kiB"},
        {1536, "1.50 kiB"},
        {1048575, "1024.00 kiB"},
        {1048576, "1.00 MiB"},
        {1000000000000LL, "931.32 GiB"},
        {1099511627776LL, "1.00 TiB"},
        {1125899906842624LL, "1024.00 TiB"},
        {INT64_MAX, "8388608.00 TiB"},
        {-5, "-5.00 B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileSizeToStr(c.bytes), c.text) << c.bytes;
    }
}

TEST(Utf8, DecodesInto16BitUnits) {
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC5\xBE", u"\u017E"},                      // ž
        {"Žluťoučký kůň", u"Žluťoučký kůň"},
        {"\xE2\x82\xAC", u"\u20AC"},                  // €, three bytes
        {"\xF0\x9F\x98\x80", u"\xF600"},              // U+1F600 keeps its low 16 bits
        {"\x80", u"\xFFFD"},                          // a lone continuation byte
        {"\xC5\x61", u"\xFFFD" u"a"},                 // an unfinished sequence before ASCII
        {"ab\xC5", u"ab\xFFFD"},                      // cut at the end
        {"\xE2\x82", u"\xFFFD"},
        {"\xC5\xE2\x82\xAC", u"\u20AC"},              // a new lead byte drops the unfinished one
        {"\xF8" "a", u"\xFFFD" u"a"},
        {"\xC5\xFF\xBE", u"\xFFFD\xFFFD"},            // 0xFF ends the sequence, the tail is lone
        {"\xC0\x80", std::u16string(1, u'\0')},       // overlong forms are not rejected
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wide(c.bytes), c.units) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, EncodesEachUnitOnItsOwn) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"a", "a"},
        {u"\u017E", "\xC5\xBE"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\xFFFD", "\xEF\xBF\xBD"},
        {u"\xD83D", "\xED\xA0\xBD"},  // a surrogate is written like any unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow(c.units), c.bytes) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, TextsWithinTheBasicPlaneComeBackUnchanged) {
    const std::string texts[] = {"", "Zálohy", "Konec hry! Tvůj uživatelský disk byl úplně zaplněn.",
                                 "€ ← ☃ 日本", std::string("nul\0byte", 8)};
    for (const std::string& text : texts) {
        EXPECT_EQ(narrow(wide(text)), text);
    }
    std::string dest = "old";
    std::u16string units = u"old";
    utf8toWStr(units, "x");
    wstrToUtf8(dest, u"y");
    EXPECT_EQ(units, u"x");
    EXPECT_EQ(dest, "y");
}
