#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "binfiles.h"
#include "interleavings.h"
#include "ioFaults.h"
#include "scoreFiles.h"
#include "testSupport.h"

namespace {

using namespace scorefiles;
using interleavings::Writer;

const char* const PATH = "results.bin";

// The file's records before the writers start, and each writer's own, of different lengths, so that
// an entry written over another, or a count over the wrong entries, shows.
const std::vector<std::string> OLD = {"0,1,0,0,0,0,0,0,0,0\n", "0,2,0,0,0,0,0,0,0,0\n", "0,3,0,0,0,0,0,0,0,0\n"};
const std::vector<std::string> RECORDS = {"0,0,0,0,0,0,0,0,0,11\n", "0,0,0,0,0,0,0,0,0,2222\n",
                                          "0,0,0,0,0,0,0,0,0,333333\n"};
const std::string LAST = "0,0,0,0,0,0,0,0,0,7\n";

enum class Start {
    // No count yet: the writers race to give it one.
    EMPTY,
    THREE,
    // The last of the three whole on the disk but not counted, as a crash before the raise leaves it.
    THREE_ONE_UNCOUNTED,
    // After the three, the first 15 bytes of an entry, as a power cut in its write leaves them.
    THREE_AND_REMAINDER,
};

Bytes startFile(Start start) {
    switch (start) {
    case Start::EMPTY:
        return {};
    case Start::THREE:
        return fileOf(OLD);
    case Start::THREE_ONE_UNCOUNTED: {
        Bytes bytes = fileOf(OLD);
        const Bytes count = fieldBytes(2);
        std::copy(count.begin(), count.end(), bytes.begin());
        return bytes;
    }
    case Start::THREE_AND_REMAINDER: {
        const Bytes torn = entryOf("0,9,9,9,9,9,9,9,9,9\n");
        return concat(fileOf(OLD), Bytes(torn.begin(), torn.begin() + 15));
    }
    }
    return {};
}

std::vector<std::string> oldRecords(Start start) { return start == Start::EMPTY ? std::vector<std::string>{} : OLD; }

// The file as the reader walks it: the count, and the texts of the entries that lie whole (length
// inside the file, checksum matching) back to back after it.
struct Walked {
    std::uint64_t count = 0;
    std::vector<std::string> whole;
};

Walked walk(const Bytes& file) {
    Walked walked;
    const auto field = [&](std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(~file[at + i])) << (8 * i);
        }
        return value;
    };
    if (file.size() < 8) {
        return walked;
    }
    walked.count = field(0);
    for (std::size_t at = 8; file.size() - at >= 9;) {
        const std::uint64_t length = field(at);
        if (length >= file.size() - at - 8) {
            break;
        }
        std::string text;
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(~file[at + 8 + i]));
            sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(text.back()));
        }
        if (static_cast<std::uint8_t>(~file[at + 8 + length]) != sum) {
            break;
        }
        walked.whole.push_back(text);
        at += 9 + length;
    }
    return walked;
}

// What must hold after every call of every writer: the count names no more entries than lie whole
// after it, so that the file reads whole; the old records stay first, in their order; and after
// them stand only writers' records, each once.
testing::AssertionResult holdsWhole(const Bytes& file, const std::vector<std::string>& old, std::size_t writers) {
    if (file.size() < 8) {
        return old.empty() ? testing::AssertionSuccess()
                           : testing::AssertionFailure() << "the count is gone: " << file.size() << " bytes";
    }
    const Walked walked = walk(file);
    if (walked.count > walked.whole.size()) {
        return testing::AssertionFailure() << "the count " << walked.count << " names more than the "
                                           << walked.whole.size() << " whole entries";
    }
    if (walked.whole.size() < old.size() || !std::equal(old.begin(), old.end(), walked.whole.begin())) {
        return testing::AssertionFailure() << "an old record is gone";
    }
    std::vector<std::string> added(walked.whole.begin() + static_cast<long>(old.size()), walked.whole.end());
    std::vector<std::string> known(RECORDS.begin(), RECORDS.begin() + static_cast<long>(writers));
    for (const std::string& text : added) {
        const auto found = std::find(known.begin(), known.end(), text);
        if (found == known.end()) {
            return testing::AssertionFailure() << "a record that no game wrote, or one twice: " << text;
        }
        known.erase(found);
    }
    return testing::AssertionSuccess();
}

// After every order: each writer that reported its record saved has it whole on the disk, and one
// that did not has put down nothing of it; a game that then appends alone counts every one in, so
// that the reader gives the old records, the saved ones in the order they were written, and its own.
testing::AssertionResult everySavedRecordReadsBack(const std::vector<std::string>& old, const std::vector<bool>& saved) {
    const Walked walked = walk(readBytes(PATH));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const bool there = std::find(walked.whole.begin(), walked.whole.end(), RECORDS[i]) != walked.whole.end();
        if (there != saved[i]) {
            return testing::AssertionFailure() << "writer " << i << " reported " << (saved[i] ? "saved" : "not saved")
                                               << " and its record is " << (there ? "there" : "not there");
        }
    }
    if (!writeScore(LAST, PATH)) {
        return testing::AssertionFailure() << "the game that appended alone was refused";
    }
    std::string texts;
    std::string message;
    {
        testsupport::CaptureStdout out;
        texts = readScore(PATH);
        message = out.take();
    }
    std::string expected;
    for (const std::string& text : old) {
        expected += text;
    }
    for (std::size_t i = old.size(); i < walked.whole.size(); ++i) {
        expected += walked.whole[i];
    }
    expected += LAST;
    if (!message.empty() || texts != expected) {
        return testing::AssertionFailure() << "the reader gives " << message << texts << " in place of " << expected;
    }
    return testing::AssertionSuccess();
}

struct Case {
    const char* name;
    Start start;
    // L for a writer that gets the lock, U for one that gets none; one letter a writer.
    const char* writers;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BinfilesInterleaving : public testing::TestWithParam<Case> {};

// Every order of the file calls of two or three games appending at once, with the lock, without it
// (the lock held past its wait, a termination asked for during it, or no lock service), or some of
// each. Without the lock a game appends nothing behind a remainder, which only the lock's holder
// cuts; everywhere else every game's record is saved.
TEST_P(BinfilesInterleaving, NoOrderLosesARecordOrLeavesTheFileUnreadable) {
    const Case& c = GetParam();
    testsupport::ScratchDir scratch;
    std::vector<Writer> writers;
    for (const char* w = c.writers; *w != '\0'; ++w) {
        writers.push_back(Writer{RECORDS[writers.size()], *w == 'L'});
    }
    const std::vector<std::string> old = oldRecords(c.start);
    const interleavings::Tally tally = interleavings::explore(
        PATH, startFile(c.start), writers,
        [&](const Bytes& file) {
            const testing::AssertionResult whole = holdsWhole(file, old, writers.size());
            EXPECT_TRUE(whole);
            return static_cast<bool>(whole);
        },
        [&](const std::vector<bool>& saved) {
            for (std::size_t i = 0; i < saved.size(); ++i) {
                const bool mayRefuse = c.start == Start::THREE_AND_REMAINDER && !writers[i].locked;
                EXPECT_TRUE(saved[i] || mayRefuse) << "writer " << i << " refused";
                if (!saved[i] && !mayRefuse) {
                    return false;
                }
            }
            const testing::AssertionResult readsBack = everySavedRecordReadsBack(old, saved);
            EXPECT_TRUE(readsBack);
            return static_cast<bool>(readsBack);
        });
    std::string refused;
    for (std::size_t n : tally.refused) {
        refused += " " + std::to_string(n);
    }
    RecordProperty("orders", static_cast<int>(tally.orders));
    std::cout << c.name << ": " << tally.orders << " orders; refused, by writer:" << refused << std::endl;
    EXPECT_GT(tally.orders, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BinfilesInterleaving,
    testing::Values(Case{"TwoLockedOnThree", Start::THREE, "LL"}, Case{"LockedAndUnlockedOnThree", Start::THREE, "LU"},
                    Case{"TwoUnlockedOnThree", Start::THREE, "UU"}, Case{"TwoUnlockedOnEmpty", Start::EMPTY, "UU"},
                    Case{"LockedAndUnlockedOnEmpty", Start::EMPTY, "LU"},
                    Case{"TwoUnlockedOnUncounted", Start::THREE_ONE_UNCOUNTED, "UU"},
                    Case{"LockedAndUnlockedOnRemainder", Start::THREE_AND_REMAINDER, "LU"},
                    Case{"UnlockedAndLockedOnRemainder", Start::THREE_AND_REMAINDER, "UL"},
                    Case{"TwoUnlockedOnRemainder", Start::THREE_AND_REMAINDER, "UU"},
                    Case{"ThreeUnlockedOnThree", Start::THREE, "UUU"},
                    Case{"LockedAndTwoUnlockedOnThree", Start::THREE, "LUU"},
                    Case{"TwoLockedAndUnlockedOnThree", Start::THREE, "LLU"},
                    Case{"ThreeUnlockedOnUncounted", Start::THREE_ONE_UNCOUNTED, "UUU"},
                    Case{"LockedAndTwoUnlockedOnRemainder", Start::THREE_AND_REMAINDER, "LUU"},
                    Case{"ThreeUnlockedOnRemainder", Start::THREE_AND_REMAINDER, "UUU"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Real processes that end at one moment, on a file system where flock answers ENOLCK, or some of
// them with the lock, on storage slowed down so that their calls interleave: every record is kept,
// and the file reads whole, whether they make the file or find it there.
TEST(BinfilesProcesses, GamesEndingAtOnceWithoutTheLockKeepEveryRecord) {
    struct Round {
        const char* what;
        bool fileThere;
        const char* writers;
    };
    const Round rounds[] = {
        {"no lock service, no file yet", false, "UUU"},
        {"no lock service", true, "UUU"},
        {"one with the lock", true, "LUU"},
        {"two with the lock, no file yet", false, "LLU"},
    };
    for (const Round& round : rounds) {
        for (int repeat = 0; repeat < 10; ++repeat) {
            SCOPED_TRACE(std::string(round.what) + ", round " + std::to_string(repeat));
            testsupport::ScratchDir scratch;
            if (round.fileThere) {
                writeBytes(PATH, fileOf(OLD));
            }
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            std::vector<pid_t> children;
            for (std::size_t w = 0; round.writers[w] != '\0'; ++w) {
                const pid_t child = fork();
                if (child == 0) {
                    close(go[1]);
                    char byte;
                    static_cast<void>(read(go[0], &byte, 1));
                    if (round.writers[w] == 'U') {
                        iofaults::arm(iofaults::Call::FLOCK, 1, ENOLCK);
                    }
                    iofaults::slowDown(100 + 50 * static_cast<unsigned>(w));
                    _exit(writeScore(RECORDS[w], PATH) ? 0 : 1);
                }
                children.push_back(child);
            }
            close(go[0]);
            // Closed, the pipe lets every child go at once.
            close(go[1]);
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer refused";
            }
            const std::vector<std::string> old = round.fileThere ? OLD : std::vector<std::string>{};
            const Bytes file = readBytes(PATH);
            EXPECT_TRUE(holdsWhole(file, old, children.size()));
            EXPECT_EQ(walk(file).whole.size(), old.size() + children.size());
            EXPECT_TRUE(everySavedRecordReadsBack(old, std::vector<bool>(children.size(), true)));
        }
    }
}

}  // namespace
