#pragma once

#include <cstdint>

#include "folderManager.h"

// What no public call of the folder tree shows (a friend of FolderManager).
class FolderManagerInspector {
public:
    explicit FolderManagerInspector(FolderManager* panel) : p(panel) {}

    // The index, in the pre-order listing, of the first folder shown.
    std::int32_t& scrollPosition() const { return p->topFolderPos; }
    // The folder the menu or the name box acts on, null without one.
    Folder* selected() const { return p->selected; }

private:
    FolderManager* p;
};
