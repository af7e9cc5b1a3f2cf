#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "group.h"

class File;
class Image;
class Text;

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
    // The file being edited, wherever it lies now; null before any file and once it is destroyed.
    File* getFile() const { return file.lock().get(); }
    // Steps digit pos mod 3 up or down by one, wrapping within 0 to 7.
    void changeValue(int pos, bool increase);
    // Called by OK with the file just written.
    void setOnClickFunc(ClickFunc f);

private:
    void showValue(int d);
    void confirm();

    Image* table;       // owned
    Image* buttons[6];  // owned; 0 to 2 raise, 3 to 5 lower digit i mod 3
    Image* ok;          // owned
    Text* values[3];    // owned
    std::int8_t vals[3] = {0, 0, 0};
    // Not owned: the file may be moved, or destroyed, while it is being edited.
    std::weak_ptr<File> file;
    ClickFunc onClickFunc;
};
