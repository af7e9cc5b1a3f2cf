/*
 * Computes a game's score from its counters, turns the counters into the text of one score-file
 * entry, and appends that text through writeScore. ResultKeeper guards a published copy and the
 * append-once state with one mutex, so publish and the two saves may come from different threads.
 * Once an append has finished, every later save only returns that append's result.
 */
#include "gameResult.h"

#include <cstdio>
#include <new>

#include "binfiles.h"

namespace {

// Products are summed in 64 bits and brought back to 32, which wraps instead of overflowing.
std::int64_t weighted(std::int32_t counter, std::int64_t weight) { return static_cast<std::int64_t>(counter) * weight; }

}  // namespace

std::int32_t GameResult::calcScore() const {
    std::int64_t sum = weighted(virusesDefeated, 500) + weighted(filesManagedCorrectly, 10) +
                       weighted(filesManagedIncorrectly, -100) + weighted(firewallTasksDone, 100) +
                       weighted(firewallTasksIgnored, -100) + weighted(numWrongPermissions, -50) +
                       weighted(numFirewallBreaches, -500) + weighted(numUndeleteCorrect, 100) +
                       weighted(numUndeleteIncorrect, -100);
    // The 64-bit sum keeps only its low 32 bits. For example, a virusesDefeated of 5,000,000 alone
    // gives 2,500,000,000, which comes back as -1,794,967,296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

std::string GameResult::serialize() const {
    // Ten 32-bit values need at most 11 characters each, plus 9 commas: 119 in all, so snprintf
    // never cuts the text.
    char text[1024];
    std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", time, virusesDefeated,
                  filesManagedCorrectly, filesManagedIncorrectly, firewallTasksDone, firewallTasksIgnored,
                  numWrongPermissions, numFirewallBreaches, numUndeleteCorrect, numUndeleteIncorrect);
    return text;
}

bool GameResult::appendResult(const GameResult& result, const std::string& path) {
    return writeScore(result.serialize() + "\n", path);
}

void ResultKeeper::publish(const GameResult& result) {
    std::lock_guard<std::mutex> lock(mutex);
    published = result;
}

bool ResultKeeper::save(const GameResult& result, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    return appendOnce(result, path);
}

bool ResultKeeper::savePublished(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    return appendOnce(published, path);
}

bool ResultKeeper::appendOnce(const GameResult& result, const std::string& path) {
    if (appended) {
        return written;
    }
    // Memory may run short even for the append, where the game is saved because it ran out.
    try {
        // appended is set only when appendResult returns. A bad_alloc leaves appended and written
        // both false, so the next save tries the append again.
        written = GameResult::appendResult(result, path);
        appended = true;
    } catch (const std::bad_alloc&) {
    }
    return written;
}
