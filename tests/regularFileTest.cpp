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

}  // namespace

TEST_P(WhatStandsAtThePath, GateReadsOnlyARegularFile) {
    const PathCase& c = GetParam();
    const int read = testsupport::inChildWithin(OPEN_DEADLINE_MS, [] { return readRegularFile(PROBE, 1 << 20) ? 1 : 0; });
    ASSERT_EQ(read, c.read ? 1 : 0) << (read == testsupport::CHILD_HUNG ? "the read hung" : "");

    const std::optional<std::string> bytes = readRegularFile(PROBE, 1 << 20);
    ASSERT_EQ(bytes.has_value(), c.read);
    if (bytes) {
        EXPECT_EQ(*bytes, c.bytes);
    }
    EXPECT_EQ(openRegularFile(PROBE).valid(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Paths, WhatStandsAtThePath, ::testing::ValuesIn(PATH_CASES),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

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

TEST(RegularFile, RegularFileThatIsNoPictureLoadsNothing) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeFile("broken.png", "no picture at all"));
    testsupport::HeadlessEngine engine;
    ASSERT_TRUE(engine.opened());
    testsupport::CaptureStdout out;
    {
        Image picture("broken.png", 0, 0);
        EXPECT_FALSE(DrawableInspector(picture).hasTexture());
    }
    EXPECT_EQ(out.take(), "load new texture\nError while loading broken.png\n");
}
