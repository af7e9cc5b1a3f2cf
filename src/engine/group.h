#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "object.h"

// An ordered container of scene nodes. It never owns its children: destroying the group
// leaves them alive, and only removeChildren(true), removeChild(name, true) and destroyChild
// end their lives.
class Group : public Object {
public:
    explicit Group(const std::string& name);
    ~Group() override;

    // Appends the child (ignored when it is already one or null) and pushes the position to it.
    void addChild(Object* child);
    // Unlinks the child without destroying it; false when it is not a child.
    bool removeChild(Object* child);
    // Unlinks every child, destroying each one when deleteChildren is set (deferred during a pass).
    void removeChildren(bool deleteChildren);
    // Unlinks the first child of that name, destroying it when deleteChild is set.
    bool removeChild(const std::string& name, bool deleteChild);
    // Ends the life of a part: unlinks it when it is a child, then hands it to Engine::destroyLater
    // (at once outside a pass, after the frame during one). Null is ignored.
    void destroyChild(Object* child);
    // The first child of that name, or null.
    Object* getChild(const std::string& name);
    // Calls the callback for each child, first to last, over a snapshot of the list: a child
    // removed before its turn is skipped, one added meanwhile is not visited.
    void iterateChildren(const std::function<void(Object*)>& callback);
    // Whether child is one of the children (not a deeper descendant), in constant time.
    bool hasChild(const Object* child) const;
    // Whether o is this group or lies anywhere in its subtree.
    bool containsInSubtree(const Object* o) const;

    void setVisible(bool v) override;
    void setEnabled(bool e) override;
    void setPosition(const Vec2& pos) override;
    void setParentPosition(const Vec2& pos) override;
    bool input(InputVisitor visitor) override;
    void update() override;
    void render() override;

private:
    void refreshChildrenPositions(const Vec2& pos);
    // Takes the child at it out of the list and the set, and returns it.
    Object* unlink(std::vector<Object*>::iterator it);
    // Whether an entry of a snapshot taken when removals stood at removalsBefore is a child still.
    bool stillChild(const Object* entry, std::uint64_t removalsBefore) const;

    // Only this class changes the list, so that the set can mirror it.
    std::vector<Object*> children;
    // The same pointers as children: a pass asks it whether an entry is still a child in constant
    // time, since a ticker may hold thousands. An entry destroyed and followed by another object
    // at the same address counts as that object, as a search of the list would.
    std::unordered_set<const Object*> childSet;
    // Counts the unlinkings: while it stands still, no entry of a snapshot has stopped being a child.
    std::uint64_t removals = 0;
};
