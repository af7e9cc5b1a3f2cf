#pragma once

#include "file.h"

// What no public call of a file shows (a friend of File).
class FileInspector {
public:
    // Empties the word lists, so that the next name generation reads both files again.
    static void forgetWordLists() {
        File::adjectiveList().clear();
        File::nounList().clear();
    }
};
