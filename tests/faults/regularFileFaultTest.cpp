#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "endlessReads.h"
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
