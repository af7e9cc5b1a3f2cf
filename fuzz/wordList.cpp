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

// The entries must give the file back when each is followed by its line break: LF, or CR LF
// with the CR not kept in the entry; only a non-empty last entry may lack a break.
void checkEntries(const std::string& file, const std::vector<std::string>& entries) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (entry.find('\n') != std::string::npos) {
            fuzzsupport::fail("entry " + std::to_string(i) + " holds a line feed");
        }
        if (file.compare(pos, entry.size(), entry) != 0) {
            fuzzsupport::fail("entry " + std::to_string(i) + " is not the file's text");
        }
        pos += entry.size();
        if (pos == file.size()) {
            if (i + 1 != entries.size() || entry.empty()) {
                fuzzsupport::fail("an entry past the end of the file");
            }
        } else if (file[pos] == '\n' && (entry.empty() || entry.back() != '\r')) {
            pos += 1;
        } else if (file.compare(pos, 2, "\r\n") == 0) {
            pos += 2;
        } else {
            fuzzsupport::fail("entry " + std::to_string(i) + " ends before its line break");
        }
    }
    if (pos != file.size()) {
        fuzzsupport::fail("the file goes on after the last entry");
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
