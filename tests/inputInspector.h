#pragma once

#include "clickable.h"
#include "input.h"

// What the tests read inside the input dispatch (a friend of Input).
class InputInspector {
public:
    // The object under the pointer since the last motion event that reached it; null for none.
    static Clickable* hovered() { return Input::getHovered(); }
};
