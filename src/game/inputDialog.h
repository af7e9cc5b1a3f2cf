#pragma once

#include <functional>
#include <string>

#include "group.h"

class Text;

// The modal box in which the player types a folder name. It is the input root from its
// construction on; it closes only through its owner, from the done callback.
class InputDialog : public Group {
public:
    using DoneFunc = std::function<void(const std::string&)>;

    // Builds the box in the middle of the window's top-left quarter and makes it the input root.
    InputDialog();
    // Deletes the content and gives input back to the whole scene when still the input root.
    ~InputDialog() override;

    // Replaces the callback that Return on a non-empty line calls with a copy of the line.
    void setDoneFunc(DoneFunc f);

private:
    static constexpr std::size_t MAX_CHARACTERS = 15;

    Text* text;  // the entry line, one of the children
    DoneFunc onDone;
};
