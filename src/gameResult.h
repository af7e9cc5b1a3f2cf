#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The counters of one game; the score and the text appended to the score file come from them.
class GameResult {
public:
    // The weighted sum of every counter but time, wrapping like 32-bit arithmetic.
    std::int32_t calcScore() const;
    // The ten counters in field order, comma-separated, without a line break.
    std::string serialize() const;
    // Appends the record's text as one new entry of the score file at path; true when it is on
    // the disk (writeScore's result).
    static bool appendResult(const GameResult& result, const std::string& path);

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

// The game's record as another thread may save it: a copy that the game publishes at a consistent
// point of each frame, and whether the record has been appended. Any thread may use it; an append
// under way holds the others back until it is done.
class ResultKeeper {
public:
    // Replaces the published copy.
    void publish(const GameResult& result);
    // Appends result to the score file at path unless an append ran before; true when the record
    // is in the file, now or from before. An append that runs out of memory does not count as one,
    // and the next call tries again.
    bool save(const GameResult& result, const std::string& path);
    // The same with the copy published last.
    bool savePublished(const std::string& path);

private:
    // With the lock held.
    bool appendOnce(const GameResult& result, const std::string& path);

    std::mutex mutex;
    GameResult published;
    bool appended = false;
    bool written = false;
};
