#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "engine.h"
#include "engineInspector.h"
#include "group.h"
#include "testSupport.h"

// A process asked to end (a termination signal, or the loop's return) that has not ended within the
// bound is ended by the engine's watchdog: it says the last words, says in one line what became of
// them and ends with status 1. An exit in the middle of the loop says them too and goes on with
// its own status. Either frees the reserve of memory first. Each case runs in a child process,
// with a short bound.

namespace {

const char* const OUTPUT = "output.txt";
// The last words leave this file behind when they are said, telling whether the reserve of memory
// was still held.
const char* const SAID = "said";
const char* const SAID_WITHOUT_THE_RESERVE = "said without the reserve";
const auto BOUND = std::chrono::milliseconds(200);
// Far beyond the bound: a child still running then is hung.
const int CHILD_DEADLINE_MS = 20000;

enum class Block { NOWHERE, IN_A_FRAME_AFTER_A_SIGNAL, AFTER_THE_LOOP, EXIT_IN_A_FRAME };
// What a frame gives exit in the case that calls it.
const int EXIT_STATUS = 3;
enum class Words { NONE, KEEP, LOSE };

struct OverdueCase {
    const char* name;
    Block block;
    Words words;
    int status;
    const char* line;  // the output, without its line break; empty for none
};

void PrintTo(const OverdueCase& c, std::ostream* os) { *os << c.name; }

class WatchdogOverdue : public ::testing::TestWithParam<OverdueCase> {
protected:
    testsupport::ScratchDir scratch;
};

[[noreturn]] void blockForGood() {
    for (;;) {
        pause();
    }
}

int playCase(const OverdueCase& c) {
    // An exit runs no destructor of what lives here.
    const testsupport::LeaksIgnored leftToTheExit;
    const int out = open(OUTPUT, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
        return 20;
    }
    close(out);
    EngineInspector::setEndBound(BOUND);
    testsupport::HeadlessEngine engine;
    if (!engine.opened()) {
        return 21;
    }
    if (c.words != Words::NONE) {
        const bool keeps = c.words == Words::KEEP;
        Engine::setLastWords([keeps] {
            std::ofstream(SAID) << (EngineInspector::holdsMemoryReserve() ? "said with the reserve" : SAID_WITHOUT_THE_RESERVE);
            return keeps;
        });
    }
    struct Script : Group {
        explicit Script(Block block) : Group("script"), block(block) {}
        void update() override {
            if (block == Block::AFTER_THE_LOOP) {
                Engine::stop();
                return;
            }
            if (block == Block::EXIT_IN_A_FRAME) {
                std::exit(EXIT_STATUS);
            }
            raise(SIGTERM);
            if (block == Block::IN_A_FRAME_AFTER_A_SIGNAL) {
                blockForGood();
            }
        }
        Block block;
    } script(c.block);
    Engine::addObject(&script);
    Engine::run();
    if (c.block == Block::AFTER_THE_LOOP) {
        blockForGood();
    }
    Engine::getRoot()->removeChild(&script);
    Engine::setLastWords(nullptr);
    return 0;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_P(WatchdogOverdue, EndsTheProcessSayingWhatBecameOfTheLastWords) {
    const OverdueCase& c = GetParam();
    const int status = testsupport::inChildWithin(CHILD_DEADLINE_MS, [&c] { return playCase(c); });
    EXPECT_EQ(status, c.status) << (status == testsupport::CHILD_HUNG ? "hung" : "");
    const std::string line = c.line[0] == '\0' ? "" : std::string(c.line) + "\n";
    EXPECT_EQ(contentOf(OUTPUT), line);
    const bool said = c.words != Words::NONE && c.status != 0;
    EXPECT_EQ(contentOf(SAID), said ? SAID_WITHOUT_THE_RESERVE : "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, WatchdogOverdue,
    ::testing::Values(
        OverdueCase{"FrameBlockedAfterASignal", Block::IN_A_FRAME_AFTER_A_SIGNAL, Words::KEEP, 1,
                    "The game did not end in time: its record is written and the program ends at once"},
        OverdueCase{"FrameBlockedAfterASignalWordsKeepNothing", Block::IN_A_FRAME_AFTER_A_SIGNAL, Words::LOSE, 1,
                    "The game did not end in time: its record could not be written and the program ends at once"},
        OverdueCase{"BlockedAfterTheLoopReturned", Block::AFTER_THE_LOOP, Words::KEEP, 1,
                    "The game did not end in time: its record is written and the program ends at once"},
        OverdueCase{"BlockedAfterTheLoopReturnedWithoutWords", Block::AFTER_THE_LOOP, Words::NONE, 1,
                    "The program did not end in time and ends at once"},
        OverdueCase{"SignalledAndEndedInTime", Block::NOWHERE, Words::KEEP, 0, ""},
        OverdueCase{"ExitCalledInAFrame", Block::EXIT_IN_A_FRAME, Words::KEEP, EXIT_STATUS,
                    "Exit during the game: its record is written and the program ends at once"}),
    [](const ::testing::TestParamInfo<OverdueCase>& info) { return std::string(info.param.name); });
