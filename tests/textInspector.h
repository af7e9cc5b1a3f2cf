#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "text.h"

// What the tests read inside a Text (a friend of Text).
class TextInspector {
public:
    explicit TextInspector(const Text& text) : t(text) {}

    // The inked parts of its texture, which the text draws; none: it draws the whole texture.
    const std::optional<std::vector<SDL_Rect>>& inkedParts() const { return t.inkedParts; }

    // The point size that a text of this size gets in the current window.
    static int pointSize(double size) { return Text::pointSize(size); }
    // The inked parts that a text rendered into this surface would draw.
    static std::optional<std::vector<SDL_Rect>> inkedPartsOf(SDL_Surface* surface) { return Text::inkedPartsOf(surface); }

private:
    const Text& t;
};
