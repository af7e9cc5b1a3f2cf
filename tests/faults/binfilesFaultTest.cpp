#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "binfiles.h"
#include "ioFaults.h"
#include "scoreFiles.h"
#include "testSupport.h"

namespace {

using namespace scorefiles;
using iofaults::Call;

const char* const PATH = "results.bin";
const std::string ZERO_RECORD = "0,0,0,0,0,0,0,0,0,0\n";

// The file before the failed append, and what it must hold after it.
enum class Start { MISSING, SHORT, AT_END, OVER_TAIL };

struct FailedStep {
    const char* what;
    Start start;
    Call call;
    int nth;
};

void PrintTo(const FailedStep& step, std::ostream* os) { *os << step.what; }

void make(Start start) {
    switch (start) {
    case Start::MISSING:
        break;
    case Start::SHORT:
        writeBytes(PATH, {0x01, 0x02, 0x03});
        break;
    case Start::AT_END:
        writeBytes(PATH, firstFile());
        break;
    case Start::OVER_TAIL:
        // Longer than the new entry, so that the append has to cut the rest away.
        writeBytes(PATH, concat(firstFile(), entryOf(std::string(200, '7') + "\n")));
        break;
    }
}

// The old entries as the reader sees them; a replaced tail is gone, a missing file is left empty.
Bytes expectedAfter(Start start) {
    switch (start) {
    case Start::MISSING:
        return {};
    case Start::SHORT:
        return {0x01, 0x02, 0x03};
    case Start::AT_END:
    case Start::OVER_TAIL:
        break;
    }
    return firstFile();
}

std::string recordsOf(Start start) { return start == Start::AT_END || start == Start::OVER_TAIL ? ZERO_RECORD : ""; }

class BinfilesFault : public testing::TestWithParam<FailedStep> {};

}  // namespace

TEST_P(BinfilesFault, FailedStepLeavesTheOldEntriesAndAHealthyFile) {
    const FailedStep& step = GetParam();
    testsupport::ScratchDir scratch;
    make(step.start);
    iofaults::arm(step.call, step.nth);
    EXPECT_FALSE(writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH));
    const bool struck = iofaults::struck();
    iofaults::disarm();
    ASSERT_TRUE(struck) << "the fault was never reached";
    ASSERT_TRUE(std::filesystem::exists(PATH));
    EXPECT_EQ(readBytes(PATH), expectedAfter(step.start));

    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    testsupport::CaptureStdout out;
    EXPECT_EQ(readScore(PATH), recordsOf(step.start) + ZERO_RECORD);
    EXPECT_EQ(out.take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BinfilesFault,
    testing::Values(FailedStep{"MissingWrite", Start::MISSING, Call::PWRITE, 1},
                    FailedStep{"MissingFlush", Start::MISSING, Call::FSYNC, 1},
                    FailedStep{"ShortRead", Start::SHORT, Call::PREAD, 1},
                    FailedStep{"ShortWrite", Start::SHORT, Call::PWRITE, 1},
                    FailedStep{"ShortFlush", Start::SHORT, Call::FSYNC, 1},
                    FailedStep{"WalkRead", Start::AT_END, Call::PREAD, 1},
                    FailedStep{"EntryWrite", Start::AT_END, Call::PWRITE, 1},
                    FailedStep{"EntryFlush", Start::AT_END, Call::FSYNC, 1},
                    FailedStep{"CountWrite", Start::AT_END, Call::PWRITE, 2},
                    FailedStep{"LastFlush", Start::AT_END, Call::FSYNC, 2},
                    FailedStep{"TailEntryWrite", Start::OVER_TAIL, Call::PWRITE, 1},
                    FailedStep{"TailCut", Start::OVER_TAIL, Call::FTRUNCATE, 1},
                    FailedStep{"TailEntryFlush", Start::OVER_TAIL, Call::FSYNC, 1},
                    FailedStep{"TailCountWrite", Start::OVER_TAIL, Call::PWRITE, 2},
                    FailedStep{"TailLastFlush", Start::OVER_TAIL, Call::FSYNC, 2}),
    [](const testing::TestParamInfo<FailedStep>& info) { return std::string(info.param.what); });

TEST(BinfilesCalls, WalkReadsManyEntriesAtATime) {
    testsupport::ScratchDir scratch;
    const std::vector<std::string> texts(20000, ZERO_RECORD);
    writeBytes(PATH, fileOf(texts));
    iofaults::disarm();
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    const int reads = iofaults::calls(Call::PREAD);
    EXPECT_GT(reads, 0) << "the writer's reads do not pass through the seam";
    EXPECT_LT(reads, 20000 / 100);
    EXPECT_EQ(iofaults::calls(Call::PWRITE), 2);
    EXPECT_EQ(iofaults::calls(Call::FSYNC), 2);
}
