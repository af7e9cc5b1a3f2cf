// The word lists from arbitrary file contents, then a name composed from them. Input: the
// adjectives file up to the first NUL byte, the nouns file after it (none: an empty file).

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine.h"
#include "file.h"
#include "fuzzSupport.h"

namespace {

// The words a name falls back on when a list holds none.
const char* const FALLBACK_ADJECTIVE = "nový";
const char* const FALLBACK_NOUN = "soubor";

// The entries must be the file's lines that are words, in order: the file cut at each LF, a CR
// before the LF no part of its line, a last line without a break counted unless it is empty, and
// every line longer than WORD_LIMIT bytes left out.
void checkEntries(const std::string& file, const std::vector<std::string>& entries) {
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < file.size();) {
        const std::size_t lineFeed = file.find('\n', pos);
        const std::size_t end = lineFeed == std::string::npos ? file.size() : lineFeed;
        std::size_t length = end - pos;
        if (lineFeed != std::string::npos && length > 0 && file[end - 1] == '\r') {
            --length;
        }
        if (length <= WORD_LIMIT) {
            if (next == entries.size()) {
                fuzzsupport::fail("no entry for the line at byte " + std::to_string(pos));
            }
            if (entries[next] != file.substr(pos, length)) {
                fuzzsupport::fail("entry " + std::to_string(next) + " is not the line at byte " + std::to_string(pos));
            }
            ++next;
        }
        pos = end + 1;
    }
    if (next != entries.size()) {
        fuzzsupport::fail("entry " + std::to_string(next) + " comes after the file's last line");
    }
}

std::vector<std::string> readList(const std::string& file) {
    std::istringstream in(file);
    std::vector<std::string> entries = readWordList(in);
    checkEntries(file, entries);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::vector<std::string> adjectives = readList(input.substr(0, split));
    const std::vector<std::string> nouns = readList(split == std::string::npos ? "" : input.substr(split + 1));

    Engine::seedRandom(12345);
    const std::string name = composeName(adjectives, nouns);

    // The name is an adjective of the list, a blank and a noun of the list.
    const std::vector<std::string> adjectiveChoices =
        adjectives.empty() ? std::vector<std::string>{FALLBACK_ADJECTIVE} : adjectives;
    const std::unordered_set<std::string> nounChoices =
        nouns.empty() ? std::unordered_set<std::string>{FALLBACK_NOUN}
                      : std::unordered_set<std::string>(nouns.begin(), nouns.end());
    bool found = false;
    for (const std::string& adjective : adjectiveChoices) {
        if (name.size() > adjective.size() && name.compare(0, adjective.size(), adjective) == 0 &&
            name[adjective.size()] == ' ' && nounChoices.count(name.substr(adjective.size() + 1)) > 0) {
            found = true;
            break;
        }
    }
    if (!found) {
        fuzzsupport::fail("the name is not an adjective and a noun of the lists");
    }
    return 0;
}
