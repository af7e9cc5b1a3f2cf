#pragma once

#include <cstdint>
#include <vector>

#include "fileManager.h"

// What no public call of the file panel shows (a friend of FileManager).
class FileManagerInspector {
public:
    explicit FileManagerInspector(FileManager* panel) : p(panel) {}

    // The index, in the folder's file order, of the first file that gets a row.
    std::int32_t& scrollPosition() const { return p->topFilePos; }
    // Rises by one with every build of the list (each display and each clearView).
    std::uint32_t builds() const { return p->rowGeneration; }
    // The file the open menu acts on, null without one.
    File* selected() const { return p->selected; }
    // The files of the rows that may still act.
    const std::vector<const File*>& rowFiles() const { return p->rowFiles; }

private:
    FileManager* p;
};
