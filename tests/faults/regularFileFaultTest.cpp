#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "drawableInspector.h"
#include "endlessReads.h"
#include "image.h"
#include "regularFile.h"
#include "testSupport.h"

namespace {

using endlessreads::WITHOUT_END;

// Far more than any of these reads takes, even in the sanitizer build on a busy machine.
const int READ_DEADLINE_MS = 20000;
const char* const PROBE = "probe";
// The gate reads a file this many bytes at a time.
const std::size_t READ_BLOCK = 64 * 1024;
// The bound of these reads.
const std::size_t LIMIT = 4 * READ_BLOCK;
// What the file holds before its end.
const std::size_t OWN = 1000;

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << bytes);
}

// A regular file of `own` bytes at PROBE that reads on for `more` bytes past its end, and what
// readRegularFile gives of it within LIMIT.
struct ReadOnCase {
    const char* name;
    std::size_t own;
    std::uintmax_t more;
    bool read;
};

void PrintTo(const ReadOnCase& c, std::ostream* os) { *os << c.name; }

// Each case arms its file in a child of its own, which leaves nothing armed behind.
class InScratch : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
};

class FileThatReadsOn : public InScratch, public ::testing::WithParamInterface<ReadOnCase> {};

}  // namespace

// The bound holds inside the loop, whatever size fstat gave: a file is read no further than the
// one byte past the bound, and what is read whole is held in room for its bytes and one more.
TEST_P(FileThatReadsOn, IsReadNoFurtherThanOneBytePastTheBound) {
    const ReadOnCase& c = GetParam();
    ASSERT_TRUE(writeFile(PROBE, std::string(c.own, 'a')));
    const int status = testsupport::inChildWithin(READ_DEADLINE_MS, [&c] {
        if (!endlessreads::readOnPast(PROBE, c.more)) {
            return 1;
        }
        const std::optional<std::string> bytes = readRegularFile(PROBE, LIMIT);
        EXPECT_LE(endlessreads::bytesGiven(), LIMIT + 1);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (bytes) {
            EXPECT_TRUE(*bytes == std::string(c.own, 'a') + std::string(c.more, '~')) << bytes->size() << " bytes";
            EXPECT_LE(bytes->capacity(), bytes->size() + 1);
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << (status == testsupport::CHILD_HUNG ? "the read hung" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, FileThatReadsOn,
                         ::testing::Values(ReadOnCase{"ForBlocksMore", OWN, 3 * READ_BLOCK, true},
                                           ReadOnCase{"ToTheBound", OWN, LIMIT - OWN, true},
                                           ReadOnCase{"OneBytePastTheBound", OWN, LIMIT - OWN + 1, false},
                                           ReadOnCase{"WithoutEnd", OWN, WITHOUT_END, false},
                                           // As a file of /proc: its size reads 0.
                                           ReadOnCase{"EmptyToTheBound", 0, LIMIT, true},
                                           ReadOnCase{"EmptyWithoutEnd", 0, WITHOUT_END, false}),
                         [](const ::testing::TestParamInfo<ReadOnCase>& info) { return std::string(info.param.name); });

namespace {

// The picture loader's bound on a file, and the PNG signature with the IHDR chunk, which holds the
// picture's size: all that a picture refused for its header may be read of.
const std::uintmax_t PICTURE_LIMIT = 32 * 1024 * 1024;
const std::size_t PNG_HEAD_SIZE = 8 + 4 + 4 + 13 + 4;

// The signature and the start of an IHDR chunk naming width x height, without the rest.
std::string pngHead(std::uint32_t width, std::uint32_t height) {
    std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            head.push_back(static_cast<char>(side >> shift & 0xFF));
        }
    }
    return head;
}

// A picture file at PROBE that reads on past its end without end, and how far the game reads it.
struct PictureCase {
    const char* name;
    bool (*make)();
    std::uintmax_t mostRead;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureThatReadsOn : public InScratch, public ::testing::WithParamInterface<PictureCase> {};

}  // namespace

// Whatever follows its header, a picture whose header names more pixels than the game draws is
// refused as a missing one once the header is read; one within them is read no further than the
// byte past its file's bound.
TEST_P(PictureThatReadsOn, IsRefusedAsAMissingOneReadNoFurtherThanItsBound) {
    const PictureCase& c = GetParam();
    ASSERT_TRUE(c.make()) << "cannot make " << c.name;
    const int status = testsupport::inChildWithin(READ_DEADLINE_MS, [&c] {
        testsupport::HeadlessEngine engine;
        if (!engine.opened() || !endlessreads::readOnPast(PROBE, WITHOUT_END)) {
            return 1;
        }
        testsupport::CaptureStdout out;
        {
            const Image shown(PROBE, 0, 0);
            EXPECT_FALSE(DrawableInspector(shown).hasTexture());
        }
        EXPECT_EQ(out.take(), std::string("load new texture\nError while loading ") + PROBE + "\n");
        EXPECT_LE(endlessreads::bytesGiven(), c.mostRead);
        return 0;
    });
    EXPECT_EQ(status, 0) << (status == testsupport::CHILD_HUNG ? "the load hung" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureThatReadsOn,
    ::testing::Values(PictureCase{"HeaderOfGigapixels", [] { return writeFile(PROBE, pngHead(30000, 30000)); },
                                  PNG_HEAD_SIZE},
                      // 2^32 pixels: 0 in a count of 32 bits.
                      PictureCase{"HeaderOfPixelsPastA32BitCount", [] { return writeFile(PROBE, pngHead(65536, 65536)); },
                                  PNG_HEAD_SIZE},
                      PictureCase{"HeaderOfOnePixelMoreThanTheWindow",
                                  [] { return writeFile(PROBE, pngHead(1, 1280 * 720 + 1)); }, PNG_HEAD_SIZE},
                      PictureCase{"TheGamesPicture",
                                  [] {
                                      std::error_code ec;
                                      return std::filesystem::copy_file(
                                          std::string(KORVELIN_SOURCE_DIR) + "/res/folder.png", PROBE, ec);
                                  },
                                  PICTURE_LIMIT + 1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });
