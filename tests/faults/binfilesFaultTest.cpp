#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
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
enum class Start {
    MISSING,
    SHORT,
    AT_END,
    OVER_TAIL,
    COUNTED_PAST_BLOCK,
    UNCOUNTED_PAST_BLOCK,
    UNCOUNTED_FROM_BLOCK_END,
};

// What a failed step leaves of the file, where the append reports that it failed.
enum class Left {
    AS_IT_WAS,
    // The count 0 that a file too short for one gets before anything else; half of it where its
    // own write failed.
    EMPTY_COUNT,
    HALF_EMPTY_COUNT,
    // The old entries without the torn tail after them.
    TAIL_CUT,
    // Nothing to say: the entry is on the disk and the append reports it as saved.
    ENTRY_SAVED,
};

struct FailedStep {
    const char* what;
    Start start;
    Call call;
    int nth;
    Left left;
};

void PrintTo(const FailedStep& step, std::ostream* os) { *os << step.what; }

// The writer reads the file in blocks of 64 KiB: entries of ZERO_RECORD, 29 bytes each, that run
// well past the first block.
const std::vector<std::string> PAST_BLOCK(3000, ZERO_RECORD);
// A text whose entry, the first after the count, ends 6 bytes before the first block's end, so that
// the next entry's length field lies across it.
const std::string TO_BLOCK_END = std::string(64 * 1024 - 6 - (8 + 8 + 1) - 1, '5') + "\n";

// The records in the file before the append.
std::vector<std::string> recordsOf(Start start) {
    switch (start) {
    case Start::MISSING:
    case Start::SHORT:
        return {};
    case Start::AT_END:
    case Start::OVER_TAIL:
        return {ZERO_RECORD};
    case Start::COUNTED_PAST_BLOCK:
    case Start::UNCOUNTED_PAST_BLOCK:
        return PAST_BLOCK;
    case Start::UNCOUNTED_FROM_BLOCK_END: {
        std::vector<std::string> records = {TO_BLOCK_END};
        records.insert(records.end(), PAST_BLOCK.begin(), PAST_BLOCK.end());
        return records;
    }
    }
    return {};
}

// The file's bytes; none for a missing file.
std::optional<Bytes> bytesOf(Start start) {
    switch (start) {
    case Start::MISSING:
        return std::nullopt;
    case Start::SHORT:
        return Bytes{0x01, 0x02, 0x03};
    case Start::AT_END:
    case Start::COUNTED_PAST_BLOCK:
        return fileOf(recordsOf(start));
    case Start::OVER_TAIL: {
        // A torn entry longer than the new one, so that the append has to cut the rest away.
        const Bytes longer = entryOf(std::string(200, '7') + "\n");
        return concat(firstFile(), Bytes(longer.begin(), longer.begin() + 150));
    }
    case Start::UNCOUNTED_PAST_BLOCK:
    case Start::UNCOUNTED_FROM_BLOCK_END: {
        // Left uncounted by a crash: the count names none, or only the first entry.
        Bytes bytes = fileOf(recordsOf(start));
        const Bytes count = fieldBytes(start == Start::UNCOUNTED_PAST_BLOCK ? 0 : 1);
        std::copy(count.begin(), count.end(), bytes.begin());
        return bytes;
    }
    }
    return std::nullopt;
}

// The bytes a failed step leaves, where it reports the failure.
Bytes bytesLeft(Start start, Left left) {
    switch (left) {
    case Left::EMPTY_COUNT:
        return fileOf({});
    case Left::HALF_EMPTY_COUNT:
        return Bytes(4, 0xFF);
    case Left::TAIL_CUT:
        return firstFile();
    case Left::AS_IT_WAS:
    case Left::ENTRY_SAVED:
        break;
    }
    return bytesOf(start).value_or(Bytes());
}

std::string textsOf(const std::vector<std::string>& records) {
    std::string texts;
    for (const std::string& record : records) {
        texts += record;
    }
    return texts;
}

class BinfilesFault : public testing::TestWithParam<FailedStep> {};

// Puts the old bytes at PATH (none: no file) and appends the text with the power cut after kept
// bytes; true when the cut struck, that is when the append did not go down whole. What writeScore
// returned goes to acknowledged, where given.
bool appendWithPowerCut(const std::optional<Bytes>& old, std::size_t kept, const std::string& text,
                        bool* acknowledged = nullptr) {
    if (old) {
        writeBytes(PATH, *old);
    }
    iofaults::cutPowerAfter(kept);
    const bool wrote = writeScore(text, PATH);
    if (acknowledged != nullptr) {
        *acknowledged = wrote;
    }
    const bool struck = iofaults::struck();
    iofaults::disarm();
    return struck;
}

// The file is exactly these bytes, and the reader gives these texts without a word.
void expectFileAndTexts(const Bytes& file, const std::string& texts) {
    EXPECT_TRUE(readBytes(PATH) == file);
    testsupport::CaptureStdout out;
    EXPECT_TRUE(readScore(PATH) == texts);
    EXPECT_EQ(out.take(), "");
}

std::vector<std::string> linesOf(const std::string& texts) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < texts.size();) {
        const std::size_t to = std::min(texts.find('\n', from), texts.size() - 1) + 1;
        lines.push_back(texts.substr(from, to - from));
        from = to;
    }
    return lines;
}

// Whether the file holds exactly the old records, then at most once each and in their order the
// torn ones (each that was acknowledged among them), then the last, and reads whole.
testing::AssertionResult holdsInOrder(const std::vector<std::string>& old, const std::vector<std::string>& torn,
                                      const std::vector<bool>& acknowledged, const std::string& last) {
    std::string texts;
    std::string message;
    {
        testsupport::CaptureStdout out;
        texts = readScore(PATH);
        message = out.take();
    }
    if (!message.empty()) {
        return testing::AssertionFailure() << "the reader says " << message;
    }
    const std::vector<std::string> lines = linesOf(texts);
    if (lines.size() < old.size() + 1 || !std::equal(old.begin(), old.end(), lines.begin()) || lines.back() != last) {
        return testing::AssertionFailure() << "the old records or the last are not there: " << texts;
    }
    std::size_t next = 0;
    for (std::size_t i = old.size(); i + 1 < lines.size(); ++i) {
        while (next < torn.size() && torn[next] != lines[i]) {
            if (acknowledged[next]) {
                return testing::AssertionFailure() << "an acknowledged record is missing: " << torn[next];
            }
            ++next;
        }
        if (next == torn.size()) {
            return testing::AssertionFailure() << "a record that no game wrote, or one twice, or out of order: "
                                               << lines[i];
        }
        ++next;
    }
    for (; next < torn.size(); ++next) {
        if (acknowledged[next]) {
            return testing::AssertionFailure() << "an acknowledged record is missing: " << torn[next];
        }
    }
    if (readBytes(PATH) != fileOf(lines)) {
        return testing::AssertionFailure() << "the file holds more than its entries";
    }
    return testing::AssertionSuccess();
}

}  // namespace

// A step that fails before the entry is flushed reports the append as failed and leaves no part of
// the entry; one that fails after it (the fresh look, the count) reports the record as saved, since
// it is whole on the disk and the next append counts it in. Either way the next append finds a
// healthy file.
TEST_P(BinfilesFault, FailedStepLeavesTheOldEntriesAndAHealthyFile) {
    const FailedStep& step = GetParam();
    const std::string record = "0,1,2,3,4,5,6,7,8,9\n";
    const bool saved = step.left == Left::ENTRY_SAVED;
    testsupport::ScratchDir scratch;
    if (const std::optional<Bytes> old = bytesOf(step.start)) {
        writeBytes(PATH, *old);
    }
    iofaults::arm(step.call, step.nth);
    EXPECT_EQ(writeScore(record, PATH), saved);
    const bool struck = iofaults::struck();
    iofaults::disarm();
    ASSERT_TRUE(struck) << "the fault was never reached";
    ASSERT_TRUE(std::filesystem::exists(PATH));
    if (!saved) {
        EXPECT_TRUE(readBytes(PATH) == bytesLeft(step.start, step.left));
    }

    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    std::vector<std::string> records = recordsOf(step.start);
    if (saved) {
        records.push_back(record);
    }
    records.push_back(ZERO_RECORD);
    EXPECT_TRUE(readBytes(PATH) == fileOf(records));
    testsupport::CaptureStdout out;
    EXPECT_TRUE(readScore(PATH) == textsOf(records));
    EXPECT_EQ(out.take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BinfilesFault,
    testing::Values(FailedStep{"MissingEmptyCountWrite", Start::MISSING, Call::PWRITE, 1, Left::HALF_EMPTY_COUNT},
                    FailedStep{"MissingEmptyCountFlush", Start::MISSING, Call::FSYNC, 1, Left::EMPTY_COUNT},
                    FailedStep{"MissingLook", Start::MISSING, Call::PREAD, 1, Left::AS_IT_WAS},
                    FailedStep{"MissingLookAfterTheCount", Start::MISSING, Call::PREAD, 2, Left::EMPTY_COUNT},
                    FailedStep{"MissingEntryWrite", Start::MISSING, Call::WRITE, 1, Left::EMPTY_COUNT},
                    FailedStep{"MissingEntryFlush", Start::MISSING, Call::FSYNC, 2, Left::EMPTY_COUNT},
                    FailedStep{"MissingCountLook", Start::MISSING, Call::PREAD, 3, Left::ENTRY_SAVED},
                    FailedStep{"MissingCountWrite", Start::MISSING, Call::PWRITE, 2, Left::ENTRY_SAVED},
                    FailedStep{"MissingLastFlush", Start::MISSING, Call::FSYNC, 3, Left::ENTRY_SAVED},
                    FailedStep{"ShortEmptyCountWrite", Start::SHORT, Call::PWRITE, 1, Left::HALF_EMPTY_COUNT},
                    FailedStep{"ShortEntryWrite", Start::SHORT, Call::WRITE, 1, Left::EMPTY_COUNT},
                    FailedStep{"ShortCountWrite", Start::SHORT, Call::PWRITE, 2, Left::ENTRY_SAVED},
                    FailedStep{"WalkRead", Start::AT_END, Call::PREAD, 1, Left::AS_IT_WAS},
                    FailedStep{"EntryWrite", Start::AT_END, Call::WRITE, 1, Left::AS_IT_WAS},
                    FailedStep{"EntryFlush", Start::AT_END, Call::FSYNC, 1, Left::AS_IT_WAS},
                    FailedStep{"CountLook", Start::AT_END, Call::PREAD, 2, Left::ENTRY_SAVED},
                    FailedStep{"CountWrite", Start::AT_END, Call::PWRITE, 1, Left::ENTRY_SAVED},
                    FailedStep{"LastFlush", Start::AT_END, Call::FSYNC, 2, Left::ENTRY_SAVED},
                    FailedStep{"TailCut", Start::OVER_TAIL, Call::FTRUNCATE, 1, Left::AS_IT_WAS},
                    FailedStep{"TailCutFlush", Start::OVER_TAIL, Call::FSYNC, 1, Left::TAIL_CUT},
                    FailedStep{"TailEntryWrite", Start::OVER_TAIL, Call::WRITE, 1, Left::TAIL_CUT},
                    FailedStep{"TailEntryFlush", Start::OVER_TAIL, Call::FSYNC, 2, Left::TAIL_CUT},
                    FailedStep{"TailCountWrite", Start::OVER_TAIL, Call::PWRITE, 1, Left::ENTRY_SAVED},
                    FailedStep{"TailLastFlush", Start::OVER_TAIL, Call::FSYNC, 3, Left::ENTRY_SAVED},
                    // The second block's read fails in a length of the counted entries, in the text
                    // of an uncounted one, or in the length of the first uncounted one.
                    FailedStep{"CountedWalkLaterRead", Start::COUNTED_PAST_BLOCK, Call::PREAD, 2, Left::AS_IT_WAS},
                    FailedStep{"UncountedTextLaterRead", Start::UNCOUNTED_PAST_BLOCK, Call::PREAD, 2, Left::AS_IT_WAS},
                    FailedStep{"UncountedLengthLaterRead", Start::UNCOUNTED_FROM_BLOCK_END, Call::PREAD, 2,
                               Left::AS_IT_WAS}),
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
    EXPECT_EQ(iofaults::calls(Call::WRITE), 1);
    EXPECT_EQ(iofaults::calls(Call::PWRITE), 1);
    EXPECT_EQ(iofaults::calls(Call::FSYNC), 2);
}

// A power cut may put down only the first bytes of a write, which no kill and no failing call can
// leave. Every state that one can leave in the first write of a file that holds no count yet, from
// the old bytes as they were to the raised count, holds no record, a torn one or the whole first
// one under the count 0 or 1; the next game's record is added after the whole one, over a torn one.
TEST(BinfilesPowerCut, TornFirstWriteIsMendedByTheNextAppend) {
    const std::string first = "0,10,20,30,40,50,60,70,80,90\n";
    // Shorter than the first, so that the append has to cut away what a torn entry left.
    const std::string next = ZERO_RECORD;
    const std::size_t entryWithItsCount = 8 + entryOf(first).size();
    const Bytes junk = {0x00, 0xFE, 0x12, 0xFF, 0x00, 0x80, 0x7F};
    std::vector<std::optional<Bytes>> olds = {std::nullopt};
    for (std::size_t size = 0; size <= junk.size(); ++size) {
        olds.push_back(Bytes(junk.begin(), junk.begin() + static_cast<long>(size)));
    }
    for (const std::optional<Bytes>& old : olds) {
        // Until the first write has gone down whole and no cut is reached any more.
        for (std::size_t kept = 0;; ++kept) {
            SCOPED_TRACE((old ? std::to_string(old->size()) + " old bytes" : std::string("no file")) + ", " +
                         std::to_string(kept) + " bytes put down");
            testsupport::ScratchDir scratch;
            if (!appendWithPowerCut(old, kept, first)) {
                break;
            }
            ASSERT_TRUE(writeScore(next, PATH));
            // The first record is kept once it is whole on the disk, under the count 0 or 1.
            const bool counted = kept >= entryWithItsCount;
            expectFileAndTexts(counted ? fileOf({first, next}) : fileOf({next}), counted ? first + next : next);
        }
    }
}

// A power cut in an append, at any byte of the entry or of the raised count, loses no record that
// was on the disk: a count torn where its raise carries (to a multiple of 256) reads lower, by
// 255 or 65,535, but the next append counts in every whole entry after it. The torn game's own
// record is kept once its entry is whole.
TEST(BinfilesPowerCut, TornAppendLosesNoRecordAndTheNextAppendCountsEveryWholeOne) {
    const std::string torn = "0,10,20,30,40,50,60,70,80,90\n";
    // Shorter than the torn one, so that the next append has to cut away what a torn entry left.
    const std::string next = ZERO_RECORD;
    const std::size_t tornEntry = entryOf(torn).size();
    for (std::size_t records : {1u, 255u, 256u, 511u, 65535u}) {
        std::vector<std::string> old;
        for (std::size_t i = 0; i < records; ++i) {
            old.push_back("0," + std::to_string(i) + ",0,0,0,0,0,0,0,0\n");
        }
        const Bytes oldFile = fileOf(old);
        // What the file and the reader hold after the next append, without the torn record and with it.
        Bytes expectedFile[2];
        std::string expectedTexts[2];
        for (int tornKept = 0; tornKept < 2; ++tornKept) {
            std::vector<std::string> all = old;
            if (tornKept == 1) {
                all.push_back(torn);
            }
            all.push_back(next);
            expectedFile[tornKept] = fileOf(all);
            for (const std::string& text : all) {
                expectedTexts[tornKept] += text;
            }
        }
        // Until the append has gone down whole and no cut is reached any more.
        for (std::size_t kept = 0;; ++kept) {
            SCOPED_TRACE(std::to_string(records) + " records, " + std::to_string(kept) + " bytes put down");
            testsupport::ScratchDir scratch;
            if (!appendWithPowerCut(oldFile, kept, torn)) {
                break;
            }
            ASSERT_TRUE(writeScore(next, PATH));
            const int tornKept = kept >= tornEntry ? 1 : 0;
            expectFileAndTexts(expectedFile[tornKept], expectedTexts[tornKept]);
        }
    }
}

// Two power cuts in a row, each at any byte of any write of its append, then a good append. A
// second entry written over what the first one left could join the first one's remainder into a
// whole entry that no game wrote: a shorter text's length over the longer one's, where the
// shorter length's worth of the old text sums to the old text's next byte, which then stands in
// for the checksum. The first pair is such a one: the first text's first 22 bytes sum to 10, its
// line break.
TEST(BinfilesPowerCut, TwoTornAppendsInARowMakeUpNoRecordAndLoseNoAcknowledgedOne) {
    struct Pair {
        std::string first;
        std::string second;
    };
    const Pair pairs[] = {
        {"250,1,10,1,0,1,1,1,0,1\n", "0,0,0,0,0,0,0,0,0,100\n"},
        {ZERO_RECORD, "0,10,20,30,40,50,60,70,80,90\n"},
        {"0,1,2,3,4,5,6,7,8,9\n", "0,9,8,7,6,5,4,3,2,1\n"},
    };
    const std::string last = "7,0,1,0,0,0,0,0,0,0\n";
    const std::vector<std::vector<std::string>> olds = {{}, {ZERO_RECORD, "3,1,0,0,0,0,0,0,0,0\n"}};
    for (const Pair& pair : pairs) {
        for (std::size_t o = 0; o < olds.size(); ++o) {
            // The first old state is no file at all.
            const std::optional<Bytes> old = o == 0 ? std::nullopt : std::optional<Bytes>(fileOf(olds[o]));
            // Until an append has gone down whole and no cut is reached any more.
            for (std::size_t firstKept = 0;; ++firstKept) {
                testsupport::ScratchDir scratch;
                bool firstAcknowledged = false;
                if (!appendWithPowerCut(old, firstKept, pair.first, &firstAcknowledged)) {
                    break;
                }
                const Bytes afterFirst = readBytes(PATH);
                for (std::size_t secondKept = 0;; ++secondKept) {
                    SCOPED_TRACE(pair.first.substr(0, pair.first.size() - 1) + " then " +
                                 pair.second.substr(0, pair.second.size() - 1) + " over " +
                                 std::to_string(olds[o].size()) + " records" + (o == 0 ? " (no file)" : "") +
                                 ", cut after " + std::to_string(firstKept) + " and " + std::to_string(secondKept) +
                                 " bytes");
                    bool secondAcknowledged = false;
                    if (!appendWithPowerCut(afterFirst, secondKept, pair.second, &secondAcknowledged)) {
                        break;
                    }
                    ASSERT_TRUE(writeScore(last, PATH));
                    ASSERT_TRUE(holdsInOrder(olds[o], {pair.first, pair.second},
                                             {firstAcknowledged, secondAcknowledged}, last));
                }
            }
        }
    }
}

// Where no lock can be had, the record is written all the same: refusing would lose every game's
// record on a file system without locks. An interrupted call for the lock is made again, and a lock
// held elsewhere is asked for again until it is free.
TEST(BinfilesLock, LockThatCannotBeTakenStillLetsTheRecordIn) {
    struct Case {
        const char* what;
        int error;
        int flockCalls;
    };
    const Case cases[] = {
        {"no lock service", ENOLCK, 1},
        {"interrupted", EINTR, 2},
        {"held elsewhere for a moment", EWOULDBLOCK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, firstFile());
        iofaults::arm(Call::FLOCK, 1, c.error);
        EXPECT_TRUE(writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH));
        const bool struck = iofaults::struck();
        const int flockCalls = iofaults::calls(Call::FLOCK);
        iofaults::disarm();
        ASSERT_TRUE(struck) << "the lock was never asked for";
        EXPECT_EQ(flockCalls, c.flockCalls);
        EXPECT_EQ(readScore(PATH), ZERO_RECORD + "0,1,2,3,4,5,6,7,8,9\n");
    }
}
