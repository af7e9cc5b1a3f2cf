#pragma once

class Object;
class Clickable;

// Reads SDL's events once per frame and delivers them through the scene tree to the
// callbacks of Clickable objects; keeps the hovered object. Reserved to the engine.
class Input {
public:
    Input() = delete;

    // Drains every pending SDL event and dispatches it into the subtree of root.
    static void update(Object* root);
    // Forgets the hovered object, without onOut, when it is o or lies in the subtree of o.
    static void objectRemoved(Object* o);
    // Forgets the hovered object when it is o itself (o is being destroyed).
    static void objectDestroyed(Object* o);
    // Resets the hovered object and the last pointer position.
    static void reset();

private:
    // Tests read the hovered object.
    friend class InputInspector;

    static Clickable* getHovered();
};
