/*
 * Keeps a group's children as an ordered list mirrored by a set, and runs the input, update and
 * render passes over them. Every unlinking goes through unlink or removeChildren, which tell Input
 * so the hovered object is forgotten and bump the removal counter. The passes copy the list first
 * and use that counter to skip entries unlinked meanwhile. Position, visibility and enabled state
 * are pushed down to the children as they change here.
 */
#include "group.h"

#include <algorithm>

#include "engine.h"
#include "input.h"

Group::Group(const std::string& name) : Object(name) {}

Group::~Group() = default;

void Group::addChild(Object* child) {
    // The set lookup keeps each child in the list only once; a repeated add returns early and does
    // not even refresh the child's position.
    if (child == nullptr || hasChild(child)) {
        return;
    }
    children.push_back(child);
    childSet.insert(child);
    // The child learns this group's combined position at once, so it is placed correctly before
    // its first update or render.
    child->setParentPosition(getCombinedPosition());
}

bool Group::removeChild(Object* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) {
        return false;
    }
    unlink(it);
    return true;
}

void Group::removeChildren(bool deleteChildren) {
    // Take the list first: destroying a child at once may run code that looks at this group.
    std::vector<Object*> taken;
    taken.swap(children);
    childSet.clear();
    // One increment covers the whole batch: any change of the counter makes a running pass check
    // each remaining entry against the set, which is now empty.
    ++removals;
    for (Object* child : taken) {
        Input::objectRemoved(child);
        if (deleteChildren) {
            Engine::destroyLater(child);
        }
    }
}

bool Group::removeChild(const std::string& childName, bool deleteChild) {
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const Object* o) { return o->getName() == childName; });
    if (it == children.end()) {
        return false;
    }
    Object* child = unlink(it);
    if (deleteChild) {
        Engine::destroyLater(child);
    }
    return true;
}

Object* Group::unlink(std::vector<Object*>::iterator it) {
    Object* child = *it;
    Input::objectRemoved(child);
    children.erase(it);
    childSet.erase(child);
    ++removals;
    return child;
}

void Group::destroyChild(Object* child) {
    // The result is not checked, so an object that is not a child is still handed to destroyLater.
    removeChild(child);
    Engine::destroyLater(child);
}

Object* Group::getChild(const std::string& childName) {
    for (Object* o : children) {
        if (o->getName() == childName) {
            return o;
        }
    }
    return nullptr;
}

void Group::iterateChildren(const std::function<void(Object*)>& callback) {
    const std::vector<Object*> snapshot = children;
    const std::uint64_t removalsBefore = removals;
    for (Object* o : snapshot) {
        if (stillChild(o, removalsBefore)) {
            callback(o);
        }
    }
}

bool Group::hasChild(const Object* child) const { return childSet.count(child) != 0; }

bool Group::stillChild(const Object* entry, std::uint64_t removalsBefore) const {
    // Until something leaves, every entry of the snapshot is still a child: most passes change
    // nothing and need no look-up at all.
    return removals == removalsBefore || hasChild(entry);
}

bool Group::containsInSubtree(const Object* o) const {
    if (o == this) {
        return true;
    }
    for (const Object* child : children) {
        if (child == o) {
            return true;
        }
        // The walk goes depth-first through nested groups, so its cost grows with the whole
        // subtree rather than with the direct children alone.
        if (auto group = dynamic_cast<const Group*>(child); group && group->containsInSubtree(o)) {
            return true;
        }
    }
    return false;
}

void Group::setVisible(bool v) {
    Object::setVisible(v);
    // Each child's own flag is overwritten with the group's, so a child hidden on its own is shown
    // again when the group is shown.
    for (Object* o : children) {
        o->setVisible(v);
    }
}

void Group::setEnabled(bool e) {
    Object::setEnabled(e);
    for (Object* o : children) {
        o->setEnabled(e);
    }
}

void Group::setPosition(const Vec2& pos) {
    Object::setPosition(pos);
    // Child groups pass the new combined position further down through their own setParentPosition
    // override.
    refreshChildrenPositions(getCombinedPosition());
}

void Group::setParentPosition(const Vec2& pos) {
    Object::setParentPosition(pos);
    refreshChildrenPositions(getCombinedPosition());
}

void Group::refreshChildrenPositions(const Vec2& pos) {
    for (Object* o : children) {
        o->setParentPosition(pos);
    }
}

// The passes, like iterateChildren, walk a snapshot of the child list and visit an entry only
// while it is still a child, so callbacks may add, remove and hand over children meanwhile.
bool Group::input(InputVisitor visitor) {
    // A disabled group keeps its whole subtree from input and reports the event as not handled.
    if (!enabled) {
        return false;
    }
    const std::vector<Object*> snapshot = children;
    const std::uint64_t removalsBefore = removals;
    // The walk runs last to first, the reverse of render order, so the child drawn on top gets the
    // event first; the first child that handles it ends the walk.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (stillChild(*it, removalsBefore) && (*it)->input(visitor)) {
            return true;
        }
    }
    return false;
}

void Group::update() {
    if (enabled) {
        iterateChildren([](Object* o) { o->update(); });
    }
}

void Group::render() {
    if (visible) {
        iterateChildren([](Object* o) { o->render(); });
    }
}
