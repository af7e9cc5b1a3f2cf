#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "drawableInspector.h"
#include "image.h"
#include "regularFileStream.h"
#include "regularStream.h"
#include "sdlHandles.h"
#include "testSupport.h"
#include "text.h"
#include "textInspector.h"

namespace {

// A plain open of a FIFO without a writer never returns: every opening runs in a child first.
const int OPEN_DEADLINE_MS = 10000;
const char* const PROBE = "probe";

// Bytes of every value, line breaks of both kinds, over more than two blocks of the game's reader.
std::string allKindsOfBytes() {
    std::string bytes = "  42 first line\r\nsecond\n";
    for (int i = 0; bytes.size() < 10000; ++i) {
        bytes.push_back(static_cast<char>(i * 7 % 256));
    }
    return bytes + "last line without a break";
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << bytes);
}

// What stands at PROBE (made by make, false when it cannot be), and whether it is read, with
// what it holds, or counts as missing.
struct PathCase {
    const char* name;
    bool (*make)();
    bool read;
    std::string bytes;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase PATH_CASES[] = {
    {"RegularFile", [] { return writeFile(PROBE, allKindsOfBytes()); }, true, allKindsOfBytes()},
    {"EmptyFile", [] { return writeFile(PROBE, ""); }, true, ""},
    {"LinkToARegularFile", [] { return writeFile("target", "slovo\n") && symlink("target", PROBE) == 0; }, true,
     "slovo\n"},
    {"Fifo", [] { return mkfifo(PROBE, 0644) == 0; }, false, ""},
    {"LinkToAFifo", [] { return mkfifo("target", 0644) == 0 && symlink("target", PROBE) == 0; }, false, ""},
    {"Folder", [] { return std::filesystem::create_directory(PROBE); }, false, ""},
    {"Missing", [] { return true; }, false, ""},
};

class WhatStandsAtThePath : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override { ASSERT_TRUE(GetParam().make()) << "cannot make " << GetParam().name; }

    testsupport::ScratchDir scratch;
};

// The bytes that an SDL stream gives until its end.
std::string bytesOf(SDL_RWops* stream) {
    std::string bytes;
    char block[1000];
    for (std::size_t n; (n = SDL_RWread(stream, block, 1, sizeof(block))) > 0;) {
        bytes.append(block, n);
    }
    return bytes;
}

}  // namespace

TEST_P(WhatStandsAtThePath, GameStreamReadsOnlyARegularFile) {
    const PathCase& c = GetParam();
    const int opened = testsupport::inChildWithin(OPEN_DEADLINE_MS, [] { return RegularFileStream(PROBE).isOpen() ? 1 : 0; });
    ASSERT_EQ(opened, c.read ? 1 : 0) << (opened == testsupport::CHILD_HUNG ? "the opening hung" : "");

    RegularFileStream in(PROBE);
    EXPECT_EQ(in.isOpen(), c.read);
    // As std::ifstream: a stream that did not open is failed from the start.
    EXPECT_EQ(in.fail(), !c.read);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.bytes);
}

TEST_P(WhatStandsAtThePath, EngineStreamReadsOnlyARegularFile) {
    const PathCase& c = GetParam();
    const int opened = testsupport::inChildWithin(OPEN_DEADLINE_MS, [] { return openRegularStream(PROBE) ? 1 : 0; });
    ASSERT_EQ(opened, c.read ? 1 : 0) << (opened == testsupport::CHILD_HUNG ? "the opening hung" : "");

    RWopsPtr stream = openRegularStream(PROBE);
    ASSERT_EQ(stream != nullptr, c.read);
    if (stream) {
        EXPECT_EQ(bytesOf(stream.get()), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WhatStandsAtThePath, ::testing::ValuesIn(PATH_CASES),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

namespace {

// Whether two surfaces hold the same pixels in the same format.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (a == nullptr || b == nullptr || a->w != b->w || a->h != b->h || a->format->format != b->format->format) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

const char* const FONT = "res/font.ttf";
const char* const SAMPLE = "Příliš žluťoučký kůň úpěl ďábelské ódy";

}  // namespace

// The font reads its glyphs from its stream for as long as it is open, so the text is rendered
// well after the opening.
TEST(RegularStream, PicturesAndTheFontGiveThePixelsOfTheLibrariesOwnLoading) {
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    for (const auto& entry : std::filesystem::directory_iterator("res")) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".png") {
            continue;
        }
        SurfacePtr ours(IMG_LoadTyped_RW(openRegularStream(path.c_str()).release(), 1, "png"));
        SurfacePtr theirs(IMG_Load(path.c_str()));
        EXPECT_TRUE(samePixels(ours.get(), theirs.get())) << path;
        Image shown(path, 0, 0);
        EXPECT_EQ(shown.getWidth(), theirs->w) << path;
        EXPECT_EQ(shown.getHeight(), theirs->h) << path;
    }

    const int points = TextInspector::pointSize(1.0);
    FontPtr ours(TTF_OpenFontRW(openRegularStream(FONT).release(), 1, points));
    FontPtr theirs(TTF_OpenFont(FONT, points));
    ASSERT_TRUE(ours && theirs);
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr ourText(TTF_RenderUTF8_Blended(ours.get(), SAMPLE, white));
    SurfacePtr theirText(TTF_RenderUTF8_Blended(theirs.get(), SAMPLE, white));
    EXPECT_TRUE(samePixels(ourText.get(), theirText.get()));
    Text shown(SAMPLE, 1.0, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(shown.getWidth(), theirText->w);
    EXPECT_EQ(shown.getHeight(), theirText->h);
}

// The libraries close a stream they were handed even when they cannot decode it: the sanitizer
// build sees none left behind.
TEST(RegularStream, RegularFileThatIsNoPictureOrFontLoadsNothingAsBefore) {
    testsupport::ScratchDir scratch;
    scratch.leaveOutOfRes(FONT);
    ASSERT_TRUE(writeFile(FONT, "no font at all") && writeFile("broken.png", "no picture at all"));
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    testsupport::CaptureStdout out;
    {
        Image picture("broken.png", 0, 0);
        Text text("Ahoj", 1.0, Color(255, 255, 255, 255), 0);
        EXPECT_FALSE(DrawableInspector(picture).hasTexture());
        EXPECT_FALSE(DrawableInspector(text).hasTexture());
    }
    EXPECT_EQ(out.take(), "load new texture\nError while loading broken.png\nError while creating text.\n");
}
