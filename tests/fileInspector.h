#pragma once

#include <string>
#include <utility>
#include <vector>

#include "file.h"

// What no public call of a file shows (a friend of File).
class FileInspector {
public:
    // Empties the word lists, so that the next name generation reads both files again.
    static void forgetWordLists() {
        File::adjectiveList().clear();
        File::nounList().clear();
    }
    // Puts these words in place of what the lists hold, as if the files had held them.
    static void setWordLists(std::vector<std::string> adjectives, std::vector<std::string> nouns) {
        File::adjectiveList() = std::move(adjectives);
        File::nounList() = std::move(nouns);
    }
};
