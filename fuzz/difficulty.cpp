// The difficulty read from arbitrary "settings.txt" contents, then the waiting-time window
// that it gives: the value is the one formatted input takes, and the window is never reversed.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "engine.h"
#include "fuzzSupport.h"
#include "taskManager.h"

namespace {

const std::int32_t DEFAULT_DIFFICULTY = 5;

// The first integer of the text, worked out by hand: blanks skipped, an optional sign, the
// digits up to the first other character, held to the 32-bit range; none at all leaves the old value.
std::int32_t expectedDifficulty(const std::string& text, std::int32_t old) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i == text.size()) {
        return old;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream settings(text);
    std::int32_t difficulty = DEFAULT_DIFFICULTY;
    TaskManager::parseDifficulty(settings, difficulty);
    const std::int32_t expected = expectedDifficulty(text, DEFAULT_DIFFICULTY);
    if (difficulty != expected) {
        fuzzsupport::fail("difficulty " + std::to_string(difficulty) + ", expected " + std::to_string(expected));
    }

    const std::int32_t from = TaskManager::intervalBound(55000, difficulty);
    const std::int32_t to = TaskManager::intervalBound(75000, difficulty);
    if (from > to) {
        fuzzsupport::fail("the waiting time starts at " + std::to_string(from) + " after its end " + std::to_string(to));
    }
    // The draws that the downloads and the task attempts make stay inside the window.
    Engine::seedRandom(static_cast<unsigned>(size));
    for (int i = 0; i < 4; ++i) {
        const int wait = Engine::random(from, to);
        if (wait < from || wait > to) {
            fuzzsupport::fail("a waiting time of " + std::to_string(wait) + " ms lies outside its window");
        }
    }
    return 0;
}
