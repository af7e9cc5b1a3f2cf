/*
 * Turns SDL events into calls on the scene's Clickable objects. Input::update drains the event
 * queue and, for each kind of event, sends a visitor down from the given root through
 * Object::input, which a group stops at the first object that returns true. File-level state holds
 * the hovered Clickable and the last pointer position. objectRemoved and objectDestroyed clear the
 * hovered pointer when its object leaves the scene or dies, and reset clears all of it.
 */
#include "input.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "clickable.h"
#include "engine.h"
#include "group.h"

namespace {

Clickable* selected = nullptr;
std::int32_t mPosX = 0;
std::int32_t mPosY = 0;

bool isHit(Clickable* c, int x, int y) {
    // An object that ignores the event position counts as hit at every point, so in hover it takes
    // the pointer as soon as the walk reaches it.
    return c->getIgnoreEventPosition() || c->isAt(static_cast<double>(x), static_cast<double>(y));
}

void dispatch(Object* root, const InputVisitor& visitor) { root->input(visitor); }

// Pointer motion at (x, y): the topmost object hit becomes the hovered one, and the event
// always ends there; the hovered object that the walk passes without a hit is left.
bool hover(Clickable* c, int x, int y) {
    if (isHit(c, x, y)) {
        // For example, moving from A onto B calls A's onOut, then B's onIn, then B's onPoint;
        // further moves within B call only onPoint.
        if (c != selected) {
            if (selected != nullptr) {
                selected->onOut(x, y);
            }
            selected = c;
            c->onIn(x, y);
        }
        c->onPoint(x, y);
        return true;
    }
    if (c == selected) {
        selected = nullptr;
        c->onOut(x, y);
    }
    return false;
}

// Escape ends the main loop and still reaches the key callbacks, whatever their position.
void keyDown(Object* root, const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_ESCAPE) {
        Engine::stop();
    }
    dispatch(root, [scancode](Clickable* c) { return c->onKeyDown(scancode); });
}

void textInput(Object* root, const SDL_TextInputEvent& input) {
    const std::string text = input.text;
    dispatch(root, [&text](Clickable* c) { return c->onText(text.c_str()); });
}

void motion(Object* root, const SDL_MouseMotionEvent& event) {
    // The position is kept for wheel events, which are tested where the pointer last moved.
    mPosX = event.x;
    mPosY = event.y;
    const int x = event.x;
    const int y = event.y;
    dispatch(root, [x, y](Clickable* c) { return hover(c, x, y); });
}

// Every button but the right one counts as the left.
void buttonDown(Object* root, const SDL_MouseButtonEvent& button) {
    const int x = button.x;
    const int y = button.y;
    const bool right = button.button == SDL_BUTTON_RIGHT;
    // isHit comes first, so onClick runs only on objects under the pointer; a miss returns false
    // and the walk goes on to the next object.
    dispatch(root, [x, y, right](Clickable* c) { return isHit(c, x, y) && c->onClick(x, y, right); });
}

void buttonUp(Object* root, const SDL_MouseButtonEvent& button) {
    const int x = button.x;
    const int y = button.y;
    dispatch(root, [x, y](Clickable* c) { return isHit(c, x, y) && c->onRelease(x, y); });
}

// The wheel is tested where the last motion event left the pointer.
void wheel(Object* root, const SDL_MouseWheelEvent& event) {
    const int amount = event.y;
    const int x = mPosX;
    const int y = mPosY;
    dispatch(root, [x, y, amount](Clickable* c) { return isHit(c, x, y) && c->onScroll(amount); });
}

}  // namespace

void Input::update(Object* root) {
    if (root == nullptr) {
        return;
    }
    SDL_Event event;
    // Every queued event is handled within this one call; after SDL_QUIT or Escape the rest of the
    // queue is still dispatched, since stop only ends the loop after the frame.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            Engine::stop();
            break;
        case SDL_KEYDOWN:
            keyDown(root, event.key);
            break;
        case SDL_TEXTINPUT:
            textInput(root, event.text);
            break;
        case SDL_MOUSEMOTION:
            motion(root, event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
            buttonDown(root, event.button);
            break;
        case SDL_MOUSEBUTTONUP:
            buttonUp(root, event.button);
            break;
        case SDL_MOUSEWHEEL:
            wheel(root, event.wheel);
            break;
        default:
            break;
        }
    }
}

void Input::objectRemoved(Object* o) {
    if (selected == nullptr || o == nullptr) {
        return;
    }
    if (static_cast<Object*>(selected) == o) {
        selected = nullptr;
        return;
    }
    // Removing a group that holds the hovered object anywhere in its subtree forgets it too, so
    // hover never calls onOut on an object that has left the scene.
    if (auto group = dynamic_cast<Group*>(o); group && group->containsInSubtree(selected)) {
        selected = nullptr;
    }
}

void Input::objectDestroyed(Object* o) {
    // Unlike objectRemoved, only a direct match is cleared; no subtree is searched.
    if (selected != nullptr && static_cast<Object*>(selected) == o) {
        selected = nullptr;
    }
}

Clickable* Input::getHovered() { return selected; }

void Input::reset() {
    selected = nullptr;
    // After a reset, a wheel event that comes before any motion is tested at (0, 0).
    mPosX = 0;
    mPosY = 0;
}
