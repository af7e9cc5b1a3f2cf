#pragma once

#include <functional>
#include <string>

#include "group.h"

class Rectangle;

// The game's modal message box: a dark panel in the middle of the window with a wrapped
// message and a column of options. While shown it is the input root.
class MessageWindow : public Group {
public:
    using ClickFunc = std::function<void(int)>;

    // A hidden window holding only its background.
    MessageWindow();
    // Deletes the content; neither hides the window nor unlinks it from its parent.
    ~MessageWindow() override;

    // Deletes the message, every option and the background, and puts a new background in its place.
    void clear();
    // Replaces everything shown by the message alone.
    void setMessage(const std::string& message);
    // Adds an option under the previous one; a click on it calls the callback with code.
    void addOption(const std::string& text, int code);
    void setOnClickFunc(ClickFunc f);
    // Attaches the content and makes the window the input root.
    void show();
    // Detaches the content and gives input back to the whole scene.
    void hide();

private:
    ClickFunc onClickFunc;
    double optPos = 0;
    Group* elements;  // owned
};
