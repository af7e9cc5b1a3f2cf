#pragma once

#include <functional>
#include <string>

#include "engine.h"
#include "vec2.h"

class Clickable;

// Visits one Clickable during an input pass; true ends the event's travel.
using InputVisitor = std::function<bool(Clickable*)>;

// Base of every scene node. Nodes are made with new by their owner and deleted by it
// (during a pass of the main loop through Engine::destroyLater).
class Object {
public:
    explicit Object(const std::string& name) : name(name), position(0, 0), parentPos(0, 0) {}
    // Leaves no trace in the engine: the input root, the hovered object and the list of
    // objects awaiting destruction all forget this object.
    virtual ~Object() { Engine::objectDestroyed(this); }

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual void setVisible(bool v) { visible = v; }
    virtual void setEnabled(bool e) { enabled = e; }
    virtual void setPosition(const Vec2& pos) { position = pos; }
    virtual void setParentPosition(const Vec2& pos) { parentPos = pos; }
    // A plain node takes no events.
    virtual bool input(InputVisitor visitor) {
        (void)visitor;
        return false;
    }
    virtual void update() {}
    virtual void render() {}

    std::string getName() const { return name; }
    Vec2 getPosition() const { return position; }
    // The absolute position: the parent's absolute position plus the own offset.
    Vec2 getCombinedPosition() const { return parentPos + position; }
    bool isVisible() const { return visible; }
    bool isEnabled() const { return enabled; }

protected:
    std::string name;
    bool visible = true;
    bool enabled = true;
    Vec2 position;
    Vec2 parentPos;
};
