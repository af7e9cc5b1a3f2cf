#pragma once

#include <SDL_scancode.h>

#include <functional>

#include "callback.h"
#include "object.h"

// A scene leaf that takes events through replaceable callbacks; each callback returns true
// when it has handled the event, which ends the event's travel through the tree. Pointer motion
// ends at the topmost object hit, whatever its callbacks return. The release and point callbacks
// have no setter: only a subclass sets them.
class Clickable : public Object {
public:
    using PositionFunc = std::function<bool(int, int)>;
    using ClickFunc = std::function<bool(int, int, bool)>;
    using TextFunc = std::function<bool(const char*)>;
    using KeyFunc = std::function<bool(const SDL_Scancode&)>;
    using ScrollFunc = std::function<bool(int)>;

    Clickable() : Object("") {}

    void setOnClickFunc(ClickFunc f) { onClickFunc = std::move(f); }
    void setOnInFunc(PositionFunc f) { onInFunc = std::move(f); }
    void setOnOutFunc(PositionFunc f) { onOutFunc = std::move(f); }
    void setOnTextFunc(TextFunc f) { onTextFunc = std::move(f); }
    void setKeyDownFunc(KeyFunc f) { onKeyDownFunc = std::move(f); }
    void setOnScrollFunc(ScrollFunc f) { onScrollFunc = std::move(f); }

    // The dispatchers: each calls its callback through a copy, so the callback may replace itself
    // or destroy this object, and returns its result; false when it is empty.
    bool onClick(int x, int y, bool right) { return callReplaceable(onClickFunc, x, y, right); }
    bool onRelease(int x, int y) { return callReplaceable(onReleaseFunc, x, y); }
    bool onPoint(int x, int y) { return callReplaceable(onPointFunc, x, y); }
    bool onIn(int x, int y) { return callReplaceable(onInFunc, x, y); }
    bool onOut(int x, int y) { return callReplaceable(onOutFunc, x, y); }
    bool onText(const char* text) { return callReplaceable(onTextFunc, text); }
    bool onKeyDown(const SDL_Scancode& scancode) { return callReplaceable(onKeyDownFunc, scancode); }
    bool onScroll(int sc) { return callReplaceable(onScrollFunc, sc); }

    // With true, mouse events reach the object wherever the pointer is, visible or not.
    void ignoreEventPosition(bool ign) { ignorePos = ign; }
    bool getIgnoreEventPosition() const { return ignorePos; }

    // Offers this object to the visitor while it is enabled; visibility is not consulted here.
    bool input(InputVisitor visitor) override { return enabled ? visitor(this) : false; }

    // Whether the window point (x, y) hits the object.
    virtual bool isAt(double x, double y) = 0;

protected:
    PositionFunc onReleaseFunc;
    ClickFunc onClickFunc;
    PositionFunc onPointFunc;
    PositionFunc onInFunc;
    PositionFunc onOutFunc;
    TextFunc onTextFunc;
    KeyFunc onKeyDownFunc;
    ScrollFunc onScrollFunc;
    bool ignorePos = false;
};
