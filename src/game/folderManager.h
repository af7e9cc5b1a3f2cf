#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "folder.h"
#include "group.h"

class Disk;
struct DiskChange;
class Rectangle;
class Text;

// The folder tree panel: one row per folder of the shown tree in pre-order, a usage line for
// the disk, wheel scrolling and a context menu with the folder actions.
class FolderManager : public Group {
public:
    using ClickFunc = std::function<void(Folder*)>;

    FolderManager(int width, int height);
    // Deletes the menu, the rows, an open name box and the panel's own pieces; no folder.
    ~FolderManager() override;

    // Records the tree to show and asks for a rebuild at the next update; another folder
    // than the one shown drops the selection. The folder must lie on a disk.
    void display(Folder* folder);
    Folder* getFolder() const { return rootFolder; }
    // Replaces the callback run with the folder whose name was left-clicked.
    void setOnClickFunc(ClickFunc f);
    // Runs a pending rebuild, then updates the children.
    void update() override;
    // Rebuilds the rows and the usage line from the shown tree.
    void doDisplay();
    // Opens the menu for the selected folder; nothing on a read-only disk or without a selection.
    void showContextMenu();
    // Closes the menu, gives input back to the whole scene and drops the selection.
    void hideContextMenu();
    // To be given every change of every disk the panel may show, as it is delivered (before a
    // removed folder is destroyed): a removed folder drops whatever refers into its subtree and
    // takes the rows out until the next rebuild.
    void diskChanged(const DiskChange& change);

private:
    // Lets the tests look inside the panel without widening its interface.
    friend class FolderManagerInspector;

    // Opens the menu at the window point (x, y); the menu's corner lies at the pointer.
    void openContextMenuAt(int x, int y);
    // Closes the menu and opens a name box whose done callback runs `act` on the selection.
    void askForName(const std::function<void(Folder*, const std::string&)>& act);
    // The compress and delete items: act on the selection, then close the menu.
    void toggleCompression();
    void deleteSelected();
    // The rows from the scroll position down until they reach the usage line.
    void addRows(const FolderListing& listing);
    // Adds the row of one folder at height y, moves y below it and returns the row's height.
    int addRow(Folder* folder, int depth, int& y);
    // The usage line of the shown tree on its disk, red above the warning share.
    void writeUsage(const Disk& disk);

    Folder* selected = nullptr;  // not owned; dropped before it can be deleted
    bool prepareDisplay = false;
    ClickFunc onClickFunc;
    Folder* rootFolder = nullptr;  // not owned
    Group* contextMenu;             // owned, a child only while the menu is open
    Group* folderGroup;             // owned, holds the rows and the arrow marks
    Rectangle* background;          // owned
    std::int32_t topFolderPos = 0;  // never below 0; the wheel stops at the largest value
    Text* diskState;  // owned
};
