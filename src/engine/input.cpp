#include "input.h"

#include <SDL.h>

#include <cstdint>

#include "clickable.h"
#include "engine.h"
#include "group.h"

namespace {

Clickable* selected = nullptr;
std::int32_t mPosX = 0;
std::int32_t mPosY = 0;

bool isHit(Clickable* c, int x, int y) {
    return c->getIgnoreEventPosition() || c->isAt(static_cast<double>(x), static_cast<double>(y));
}

void dispatch(Object* root, const InputVisitor& visitor) { root->input(visitor); }

// A motion event always ends at the topmost object that it hits.
InputVisitor hoverVisitor(int x, int y) {
    return [x, y](Clickable* c) {
        if (isHit(c, x, y)) {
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
    };
}

}  // namespace

void Input::update(Object* root) {
    if (root == nullptr) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            Engine::stop();
            break;
        case SDL_KEYDOWN: {
            const SDL_Scancode scancode = event.key.keysym.scancode;
            if (scancode == SDL_SCANCODE_ESCAPE) {
                Engine::stop();
            }
            dispatch(root, [scancode](Clickable* c) { return c->onKeyDown(scancode); });
            break;
        }
        case SDL_TEXTINPUT: {
            const std::string text = event.text.text;
            dispatch(root, [&text](Clickable* c) { return c->onText(text.c_str()); });
            break;
        }
        case SDL_MOUSEMOTION:
            mPosX = event.motion.x;
            mPosY = event.motion.y;
            dispatch(root, hoverVisitor(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const int x = event.button.x;
            const int y = event.button.y;
            const bool right = event.button.button == SDL_BUTTON_RIGHT;
            dispatch(root, [x, y, right](Clickable* c) { return isHit(c, x, y) && c->onClick(x, y, right); });
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const int x = event.button.x;
            const int y = event.button.y;
            dispatch(root, [x, y](Clickable* c) { return isHit(c, x, y) && c->onRelease(x, y); });
            break;
        }
        case SDL_MOUSEWHEEL: {
            const int amount = event.wheel.y;
            const int x = mPosX;
            const int y = mPosY;
            dispatch(root, [x, y, amount](Clickable* c) { return isHit(c, x, y) && c->onScroll(amount); });
            break;
        }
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
    if (auto group = dynamic_cast<Group*>(o); group && group->containsInSubtree(selected)) {
        selected = nullptr;
    }
}

void Input::objectDestroyed(Object* o) {
    if (selected != nullptr && static_cast<Object*>(selected) == o) {
        selected = nullptr;
    }
}

Clickable* Input::getHovered() { return selected; }

void Input::reset() {
    selected = nullptr;
    mPosX = 0;
    mPosY = 0;
}
