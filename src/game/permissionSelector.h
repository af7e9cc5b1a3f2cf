#pragma once

#include <cstdint>
#include <functional>

#include "group.h"

class File;
class Image;
class Text;
struct DiskChange;

// The permission editor: three large digits (owner, group, others) with an arrow above and
// below each, and an OK button that writes them into the file. It neither shows nor hides
// itself and takes no input root; every click on it but OK travels on to what lies beneath.
class PermissionSelector : public Group {
public:
    using ClickFunc = std::function<void(File*)>;

    PermissionSelector();
    ~PermissionSelector() override;

    // Edits this file from now on and shows its digits; null only forgets the file.
    void openFile(File* file);
    // The file being edited, null once it is forgotten; for checks from outside.
    File* getFile() const { return file; }
    // Steps digit pos mod 3 up or down by one, wrapping within 0 to 7.
    void changeValue(int pos, bool increase);
    // Called by OK with the file just written.
    void setOnClickFunc(ClickFunc f);
    // To be given every change of the edited file's disk as it is delivered: forgets the file
    // once it leaves its folder or its folder leaves the disk. True when it forgot it now.
    bool diskChanged(const DiskChange& change);

private:
    void showValue(int d);
    void confirm();

    Image* table;       // owned
    Image* buttons[6];  // owned; 0 to 2 raise, 3 to 5 lower digit i mod 3
    Image* ok;          // owned
    Text* values[3];    // owned
    std::int8_t vals[3] = {0, 0, 0};
    File* file = nullptr;  // not owned; forgotten before it can be destroyed
    ClickFunc onClickFunc;
};
