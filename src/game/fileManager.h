#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "group.h"
#include "utils.h"

class File;
class Folder;
class Color;
class Rectangle;
class Text;
struct DiskChange;

// The file panel: one folder's files in rows over a grey background, scrolled by whole rows
// with the wheel, with a context menu and a one-file clipboard (copy, cut, paste, delete).
class FileManager : public Group {
public:
    using ClickFunc = std::function<void(File*)>;

    // A panel whose background is width x height; 0 x 0 gives one without area (no window needed).
    FileManager(int width, int height);
    ~FileManager() override;

    // Rebuilds the list from scratch for the folder, dropping the selection; null does nothing.
    void display(Folder* folder);
    // Empties the list and forgets the folder and the selection; background colour, scroll
    // position and clipboard stay.
    void clearView();
    // The folder shown, null while the panel is empty.
    Folder* getFolder() const { return folder; }
    // Called with the file of a left-clicked row.
    void setOnClickFunc(ClickFunc f);
    // The text form of a permission number, e.g. 644 gives "rw- r-- r-- (644)".
    std::string parsePermissions(int permissions) const;
    // Opens the menu as the input root when it has an item to offer, else changes nothing.
    void showContextMenu();
    // Closes the menu, gives input back to the whole scene and drops the selection.
    void hideContextMenu();
    // To be given every change of every disk the panel may show, as it is delivered (before a
    // removed file or folder is destroyed): forgets the selection and the folder it touches, and
    // retires every row once one row's file is removed.
    void diskChanged(const DiskChange& change);

private:
    // Lets the tests look inside the panel without widening its interface.
    friend class FileManagerInspector;

    // The folder's name, marked when it is compressed, at the top of the list.
    const Text* addHeader();
    // The rows from the scroll position down, from height y, until the background is full.
    void addRows(double y);
    // Adds the row of one file at height y, moves y below it and returns the row's height.
    int addRow(File* file, const Color& color, double& y);
    // A click on a row of the build numbered generation.
    bool rowClicked(File* file, std::uint32_t generation, int x, int y, bool right);
    // The row text of one file, never cut, however long the name.
    std::string rowText(const File* file) const;
    // Makes the current rows' callbacks do nothing until the next display.
    void retireRows();
    // Places the menu at the window point (x, y).
    void placeContextMenu(int x, int y);
    void copySelected();
    void cutSelected();
    void pasteClipboard();
    void pasteCopyOf(File* source, Folder* target);
    void pasteMoving(File* source, Folder* target);
    void deleteSelected();

    FilePath clipboard;
    bool copy = false;
    Folder* folder = nullptr;   // not owned; cleared before it is destroyed
    File* selected = nullptr;   // not owned; dropped when it leaves its folder
    Group* fileGroup;           // owned
    Group* contextMenu;         // owned, with the items of its last opening
    Rectangle* background;      // owned
    std::int32_t topFilePos = 0;  // never below 0; the wheel stops at the largest value
    ClickFunc onClickFunc;

    // The rows of the build numbered rowGeneration are the only ones allowed to act.
    std::uint32_t rowGeneration = 0;
    std::vector<const File*> rowFiles;  // not owned; the files the live rows stand for
};
