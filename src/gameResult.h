#pragma once

#include <cstdint>
#include <string>

// The counters of one game; the score and the text appended to the score file come from them.
class GameResult {
public:
    // The weighted sum of every counter but time, wrapping like 32-bit arithmetic.
    std::int32_t calcScore() const;
    // The ten counters in field order, comma-separated, without a line break.
    std::string serialize() const;
    // Appends the record's text as one new entry of the score file at path; a failure is ignored.
    static void appendResult(const GameResult& result, const std::string& path);

    // Never counted by the game: every record carries 0 here.
    std::int32_t time = 0;
    std::int32_t virusesDefeated = 0;
    std::int32_t filesManagedCorrectly = 0;
    std::int32_t filesManagedIncorrectly = 0;
    std::int32_t firewallTasksDone = 0;
    std::int32_t firewallTasksIgnored = 0;
    std::int32_t numWrongPermissions = 0;
    std::int32_t numFirewallBreaches = 0;
    std::int32_t numUndeleteCorrect = 0;
    std::int32_t numUndeleteIncorrect = 0;
};
