/*
 * Tests GameResult's score weights, its comma-separated text and appendResult's entries in a
 * results file. Cases list the ten counters by position, readScore reads the entries back as text,
 * and a scratch directory holds the written file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binfiles.h"
#include "gameResult.h"
#include "testSupport.h"

namespace {

// Copies v into the counters in field order, time first; counters past v's end keep a fresh
// GameResult's values, so an empty vector gives the all-zero result.
GameResult record(std::vector<std::int32_t> v) {
    GameResult r;
    std::int32_t* fields[] = {&r.time,
                              &r.virusesDefeated,
                              &r.filesManagedCorrectly,
                              &r.filesManagedIncorrectly,
                              &r.firewallTasksDone,
                              &r.firewallTasksIgnored,
                              &r.numWrongPermissions,
                              &r.numFirewallBreaches,
                              &r.numUndeleteCorrect,
                              &r.numUndeleteIncorrect};
    for (std::size_t i = 0; i < v.size(); ++i) {
        *fields[i] = v[i];
    }
    return r;
}

}  // namespace

TEST(GameResult, ScoreWeighsEveryCounterButTime) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t score;
    };
    // Each single-counter case isolates one weight: viruses 500, files managed 10 and -100,
    // firewall tasks 100 and -100, wrong permissions -50, breaches -500, undeletes 100 and -100,
    // time nothing. The mixed case sums 500+120-300+100-100+100 = 420.
    const Case cases[] = {
        {{}, 0},
        {{0, 1, 12, 3, 1, 0, 2, 0, 1, 0}, 420},
        {{1000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 500},
        {{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 10},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, -100},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 100},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -100},
        {{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, -50},
        {{0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, -500},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 100},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -100},
        // 32-bit arithmetic wraps: 5000000 * 500 = 2500000000 comes out as 2500000000 - 2^32.
        {{0, 5000000, 0, 0, 0, 0, 0, 0, 0, 0}, -1794967296},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record(c.values).calcScore(), c.score) << testing::PrintToString(c.values);
    }
}

TEST(GameResult, TextListsTheCountersInFieldOrder) {
    EXPECT_EQ(GameResult().serialize(), "0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(record({0, 1, 12, 3, 1, 0, 2, 0, 1, 0}).serialize(), "0,1,12,3,1,0,2,0,1,0");
    const std::string longest = record(std::vector<std::int32_t>(10, INT_MIN)).serialize();
    // INT_MIN takes 11 characters, so ten of them and nine commas make 119.
    EXPECT_EQ(longest.size(), 10u * 11u + 9u);
    EXPECT_EQ(longest.substr(0, 12), "-2147483648,");
}

TEST(GameResult, AppendWritesOneEntryWithLineBreak) {
    testsupport::ScratchDir scratch;
    GameResult::appendResult(record({0, 1, 12, 3, 1, 0, 2, 0, 1, 0}), "results.bin");
    GameResult::appendResult(GameResult(), "results.bin");
    EXPECT_EQ(readScore("results.bin"), "0,1,12,3,1,0,2,0,1,0\n0,0,0,0,0,0,0,0,0,0\n");
    std::ifstream in("results.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Besides 8 bytes once, each entry takes 9 bytes plus its text and line break: 20+1 = 21 for
    // the first, 19+1 = 20 for the second.
    EXPECT_EQ(bytes.size(), 8u + (9u + 21u) + (9u + 20u));
}

TEST(GameResult, EveryCounterKeepsItsPlaceInTheText) {
    // No two counters alike, so a counter written in another's place shows.
    const GameResult r = record({9, 1, 22, 333, 4444, -5, 66, 777, INT_MAX, INT_MIN});
    const std::string text = "9,1,22,333,4444,-5,66,777,2147483647,-2147483648";
    EXPECT_EQ(r.serialize(), text);
    testsupport::ScratchDir scratch;
    GameResult::appendResult(r, "results.bin");
    EXPECT_EQ(readScore("results.bin"), text + "\n");
}

TEST(GameResult, AppendToAnUnwritablePlaceIsQuiet) {
    testsupport::ScratchDir scratch;
    testsupport::CaptureStdout out;
    // The folder does not exist in the scratch directory, so the write cannot succeed, and nothing
    // may be printed.
    GameResult::appendResult(GameResult(), "missing-folder/results.bin");
    EXPECT_EQ(out.take(), "");
}
