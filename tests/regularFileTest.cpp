#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "drawableInspector.h"
#include "image.h"
#include "regularFile.h"
#include "sdlHandles.h"
#include "testSupport.h"
#include "text.h"
#include "textInspector.h"

namespace {

// A plain open of a FIFO without a writer never returns: every opening runs in a child first.
const int OPEN_DEADLINE_MS = 10000;
const char* const PROBE = "probe";
// The gate reads a file this many bytes at a time.
const std::size_t READ_BLOCK = 64 * 1024;
// The bound of these reads: above the every-byte fixture, below the files that must not be read.
const std::size_t LIMIT = 4 * READ_BLOCK;

// Bytes of every value and line breaks of both kinds, over more than two of the gate's blocks,
// each block starting with 0xFF: a reader that hands out a block's first byte as a raw char
// takes it for the end of the file.
std::string allKindsOfBytes() {
    std::string bytes = "\xFF  42 first line\r\nsecond\n";
    for (int i = 0; bytes.size() < 2 * READ_BLOCK + 1000; ++i) {
        bytes.push_back(bytes.size() % READ_BLOCK == 0 ? '\xFF' : static_cast<char>(i * 7 % 256));
    }
    return bytes + "last line without a break";
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << bytes);
}

bool sparseFile(const std::string& path, std::uintmax_t size) {
    std::error_code ec;
    return writeFile(path, "") && (std::filesystem::resize_file(path, size, ec), !ec);
}

// What stands at PROBE (made by make, false when it cannot be): whether openRegularFile opens it,
// and whether readRegularFile reads it within LIMIT, with what it holds, or counts it as missing.
struct PathCase {
    const char* name;
    bool (*make)();
    bool opened;
    bool read;
    std::string bytes;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase PATH_CASES[] = {
    {"RegularFile", [] { return writeFile(PROBE, allKindsOfBytes()); }, true, true, allKindsOfBytes()},
    {"EmptyFile", [] { return writeFile(PROBE, ""); }, true, true, ""},
    {"FileAtTheBound", [] { return writeFile(PROBE, std::string(LIMIT, 'x')); }, true, true, std::string(LIMIT, 'x')},
    {"FileOverTheBound", [] { return writeFile(PROBE, std::string(LIMIT + 1, 'x')); }, true, false, ""},
    {"Sparse4GiBFile", [] { return sparseFile(PROBE, std::uintmax_t{4} << 30); }, true, false, ""},
    // A regular file whose size reads 0 and which reads on and on.
    {"LinkToAnEndlessFile", [] { return symlink("/proc/self/pagemap", PROBE) == 0; }, true, false, ""},
    {"LinkToARegularFile", [] { return writeFile("target", "slovo\n") && symlink("target", PROBE) == 0; }, true,
     true, "slovo\n"},
    {"Fifo", [] { return mkfifo(PROBE, 0644) == 0; }, false, false, ""},
    {"LinkToAFifo", [] { return mkfifo("target", 0644) == 0 && symlink("target", PROBE) == 0; }, false, false, ""},
    {"LinkToDevZero", [] { return symlink("/dev/zero", PROBE) == 0; }, false, false, ""},
    {"Folder", [] { return std::filesystem::create_directory(PROBE); }, false, false, ""},
    {"Missing", [] { return true; }, false, false, ""},
};

class WhatStandsAtThePath : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override { ASSERT_TRUE(GetParam().make()) << "cannot make " << GetParam().name; }

    testsupport::ScratchDir scratch;
};

}  // namespace

TEST_P(WhatStandsAtThePath, GateReadsOnlyARegularFileWithinItsBound) {
    const PathCase& c = GetParam();
    const int read = testsupport::inChildWithin(OPEN_DEADLINE_MS, [] { return readRegularFile(PROBE, LIMIT) ? 1 : 0; });
    ASSERT_EQ(read, c.read ? 1 : 0) << (read == testsupport::CHILD_HUNG ? "the read hung" : "");

    const int before = testsupport::openDescriptors();
    const std::optional<std::string> bytes = readRegularFile(PROBE, LIMIT);
    EXPECT_EQ(testsupport::openDescriptors(), before) << "readRegularFile left a descriptor open";
    ASSERT_EQ(bytes.has_value(), c.read);
    if (bytes) {
        EXPECT_TRUE(*bytes == c.bytes) << "read " << bytes->size() << " bytes of " << c.bytes.size();
        // The bytes and the one that told the file's end, or a string's own smallest room.
        EXPECT_LE(bytes->capacity(), std::max(bytes->size() + 1, std::string().capacity()));
    }
    {
        std::uintmax_t size = 0;
        const FileDescriptor fd = openRegularFile(PROBE, size);
        EXPECT_EQ(fd.valid(), c.opened);
        if (c.read) {
            EXPECT_EQ(size, c.bytes.size());
        }
        EXPECT_EQ(testsupport::openDescriptors(), before + (c.opened ? 1 : 0));
    }
    EXPECT_EQ(testsupport::openDescriptors(), before) << "openRegularFile left a descriptor open";
}

INSTANTIATE_TEST_SUITE_P(Paths, WhatStandsAtThePath, ::testing::ValuesIn(PATH_CASES),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

namespace {

// Two owners, a of one descriptor and b of another, and what an act on them leaves: what each
// holds then and whether b's descriptor is still open (a's is, in every case, until the owners
// go).
enum class Holds { NOTHING, A_S, B_S };

struct OwnerCase {
    const char* name;
    void (*act)(FileDescriptor& a, std::optional<FileDescriptor>& b);
    Holds a;
    Holds b;
    bool bsOpen;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class DescriptorOwners : public ::testing::TestWithParam<OwnerCase> {};

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

TEST_P(DescriptorOwners, CloseExactlyWhatNoOwnerHoldsAnyMore) {
    const OwnerCase& c = GetParam();
    const int before = testsupport::openDescriptors();
    int aFd = -1;
    int bFd = -1;
    {
        FileDescriptor a(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        std::optional<FileDescriptor> b(std::in_place, ::open("/dev/null", O_RDONLY | O_CLOEXEC));
        aFd = a.get();
        bFd = b->get();
        ASSERT_TRUE(a.valid() && b->valid());
        c.act(a, b);
        const auto held = [aFd, bFd](Holds h) { return h == Holds::A_S ? aFd : h == Holds::B_S ? bFd : -1; };
        EXPECT_EQ(a.get(), held(c.a));
        EXPECT_EQ(a.valid(), c.a != Holds::NOTHING);
        EXPECT_EQ(b ? b->get() : -1, held(c.b));
        EXPECT_TRUE(isOpen(aFd));
        EXPECT_EQ(isOpen(bFd), c.bsOpen);
    }
    // Only a descriptor given up by its owner outlives the owners.
    const bool givenUp = c.bsOpen && c.b == Holds::NOTHING;
    EXPECT_FALSE(isOpen(aFd));
    EXPECT_EQ(isOpen(bFd), givenUp);
    if (givenUp) {
        ::close(bFd);
    }
    EXPECT_EQ(testsupport::openDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescriptorOwners,
    ::testing::Values(
        OwnerCase{"OneDestroyed", [](FileDescriptor&, std::optional<FileDescriptor>& b) { b.reset(); }, Holds::A_S,
                  Holds::NOTHING, false},
        OwnerCase{"MovedIntoANewOwner",
                  [](FileDescriptor& a, std::optional<FileDescriptor>& b) {
                      b.reset();
                      b.emplace(std::move(a));
                  },
                  Holds::NOTHING, Holds::A_S, false},
        OwnerCase{"MovedOverAnotherOwner",
                  [](FileDescriptor& a, std::optional<FileDescriptor>& b) { *b = std::move(a); }, Holds::NOTHING,
                  Holds::A_S, false},
        OwnerCase{"MovedOverItself",
                  [](FileDescriptor& a, std::optional<FileDescriptor>&) {
                      FileDescriptor& same = a;
                      a = std::move(same);
                  },
                  Holds::A_S, Holds::B_S, true},
        OwnerCase{"EmptyOwnerMovedOverIt",
                  [](FileDescriptor&, std::optional<FileDescriptor>& b) { *b = FileDescriptor(); }, Holds::A_S,
                  Holds::NOTHING, false},
        OwnerCase{"Reset", [](FileDescriptor&, std::optional<FileDescriptor>& b) { b->reset(); }, Holds::A_S,
                  Holds::NOTHING, false},
        OwnerCase{"Released",
                  [](FileDescriptor&, std::optional<FileDescriptor>& b) { static_cast<void>(b->release()); },
                  Holds::A_S, Holds::NOTHING, true}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// The limit is a count of bytes like any other, up to the largest: one byte past it always tells
// a file over it, however close the limit lies to where a count wraps.
TEST(RegularFile, AnyLimitAtOrAboveTheFileReadsItWholeAndAnyBelowNone) {
    testsupport::ScratchDir scratch;
    const std::string bytes = allKindsOfBytes();
    ASSERT_TRUE(writeFile(PROBE, bytes));
    const std::size_t largest = std::numeric_limits<std::size_t>::max();
    for (const std::size_t limit : {bytes.size(), bytes.size() + 1, READ_BLOCK * 3, largest - 1, largest}) {
        const std::optional<std::string> read = readRegularFile(PROBE, limit);
        EXPECT_TRUE(read && *read == bytes) << "limit " << limit;
    }
    for (const std::size_t limit : {std::size_t{0}, READ_BLOCK, bytes.size() - 1}) {
        EXPECT_FALSE(readRegularFile(PROBE, limit)) << "limit " << limit;
    }
}

namespace {

const char* const FONT = "res/font.ttf";
const char* const SAMPLE = "Příliš žluťoučký kůň úpěl ďábelské ódy";

}  // namespace

TEST(RegularFile, PicturesAndTheFontGiveThePixelsOfTheLibrariesOwnLoading) {
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    for (const auto& entry : std::filesystem::directory_iterator("res")) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".png") {
            continue;
        }
        SurfacePtr theirs(IMG_Load(path.c_str()));
        ASSERT_TRUE(theirs) << path;
        Image shown(path, 0, 0);
        EXPECT_EQ(shown.getWidth(), theirs->w) << path;
        EXPECT_EQ(shown.getHeight(), theirs->h) << path;
    }

    const int points = TextInspector::pointSize(1.0);
    FontPtr theirs(TTF_OpenFont(FONT, points));
    ASSERT_TRUE(theirs);
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr theirText(TTF_RenderUTF8_Blended(theirs.get(), SAMPLE, white));
    Text shown(SAMPLE, 1.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(shown.getWidth(), theirText->w);
    EXPECT_EQ(shown.getHeight(), theirText->h);
}

// The picture library is handed the bytes in a memory stream, which it closes whether or not it
// can decode them: the sanitizer build's leak check would see a stream left behind, and the count
// here a descriptor.
TEST(RegularFile, RegularFileThatIsNoPictureLoadsNothingAndLeavesNothingOpen) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeFile("broken.png", "no picture at all"));
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    const int before = testsupport::openDescriptors();
    testsupport::CaptureStdout out;
    {
        Image picture("broken.png", 0, 0);
        EXPECT_FALSE(DrawableInspector(picture).hasTexture());
    }
    EXPECT_EQ(out.take(), "load new texture\nError while loading broken.png\n");
    EXPECT_EQ(testsupport::openDescriptors(), before);
}

namespace {

// What stands at the font's path (put there by make, in a scratch directory whose res/ holds
// everything else), and whether Text::loadFont takes it.
struct FontCase {
    const char* name;
    bool (*make)();
    bool loaded;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class FontAtItsPath : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override {
        scratch.leaveOutOfRes(FONT);
        ASSERT_TRUE(GetParam().make()) << "cannot make " << GetParam().name;
        ASSERT_EQ(TTF_Init(), 0) << SDL_GetError();
    }
    void TearDown() override {
        Text::closeFonts();
        TTF_Quit();
    }

    testsupport::ScratchDir scratch;
};

}  // namespace

TEST_P(FontAtItsPath, LoadFontTakesOnlyAFontAndLeavesNothingOpen) {
    const int loaded = testsupport::inChildWithin(OPEN_DEADLINE_MS, [] { return Text::loadFont() ? 1 : 0; });
    ASSERT_EQ(loaded, GetParam().loaded ? 1 : 0) << (loaded == testsupport::CHILD_HUNG ? "the load hung" : "");

    const int before = testsupport::openDescriptors();
    EXPECT_EQ(Text::loadFont(), GetParam().loaded);
    // The font's bytes are held in memory: no descriptor stays open even for a font taken.
    EXPECT_EQ(testsupport::openDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontAtItsPath,
    ::testing::Values(
        FontCase{"TheGamesFont",
                 [] { return symlink((std::string(KORVELIN_SOURCE_DIR) + "/" + FONT).c_str(), FONT) == 0; }, true},
        FontCase{"Missing", [] { return true; }, false},
        FontCase{"RegularFileThatIsNoFont", [] { return writeFile(FONT, "no font at all"); }, false},
        FontCase{"Fifo", [] { return mkfifo(FONT, 0644) == 0; }, false}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

namespace {

// A file of the game's copied to its path and padded with zeros, which neither the font library
// nor the picture library reads, to size bytes: the bound alone decides whether the game takes it.
struct PaddedCase {
    const char* name;
    const char* path;
    std::uintmax_t size;
    const char* output;  // what starting the engine and showing PICTURE print
};

void PrintTo(const PaddedCase& c, std::ostream* os) { *os << c.name; }

const char* const PICTURE = "res/folder.png";
// The bound of a picture's file and of the font's.
const std::uintmax_t FILE_BOUND = 32 * 1024 * 1024;

class PaddedFile : public ::testing::TestWithParam<PaddedCase> {
protected:
    void SetUp() override {
        const PaddedCase& c = GetParam();
        scratch.leaveOutOfRes(c.path);
        std::error_code ec;
        std::filesystem::copy_file(std::string(KORVELIN_SOURCE_DIR) + "/" + c.path, c.path, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::filesystem::resize_file(c.path, c.size, ec);
        ASSERT_FALSE(ec) << ec.message();
    }

    testsupport::ScratchDir scratch;
};

}  // namespace

TEST_P(PaddedFile, IsTakenUpToItsBoundAndRefusedAsAMissingOnePastIt) {
    testsupport::CaptureStdout out;
    {
        testsupport::HeadlessEngine engine;
        if (engine.opened()) {
            const Image shown(PICTURE, 0, 0);
            Image::freeCache();
        }
    }
    EXPECT_EQ(out.take(), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaddedFile,
    ::testing::Values(PaddedCase{"FontAtItsBound", FONT, FILE_BOUND, "load new texture\n"},
                      PaddedCase{"FontPastItsBound", FONT, FILE_BOUND + 1, "SDL_ttf Error: Couldn't open res/font.ttf\n"},
                      PaddedCase{"PictureAtItsBound", PICTURE, FILE_BOUND, "load new texture\n"},
                      PaddedCase{"PicturePastItsBound", PICTURE, FILE_BOUND + 1,
                                 "load new texture\nError while loading res/folder.png\n"}),
    [](const ::testing::TestParamInfo<PaddedCase>& info) { return std::string(info.param.name); });
