#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"
#include "group.h"

class Text;

// The news ticker: notices scroll from the window's right edge to the left, one behind the
// other, each for a number of passes or endlessly.
class MovingTextManager : public Group {
public:
    MovingTextManager();
    ~MovingTextManager() override;

    // Queues a notice behind those in flight; repeatCnt passes, endless when 0 or below.
    void addText(const std::string& text, int repeatCnt, const Color& color);
    // Deletes every notice; the next one still enters behind where the last one was.
    void clear();
    // Scrolls by the frame delta, retires notices out of passes and restarts the others.
    void update() override;

private:
    // Moves every notice left by step; retires those past the left edge with no pass left, and
    // pushes the entry point behind the others.
    void scroll(double step);
    // Sends the notices past the left edge with passes left to the entry point again.
    void restartPassed();

    struct MovingText {
        Text* text;              // also one of the ticker's children; the ticker owns it
        std::int32_t repeatCnt;  // passes left after the current one; -1 is endless
    };

    std::vector<MovingText> texts;
    std::int32_t startingPos;  // where the next notice enters, relative to the ticker
    double speed = 150.0;      // pixels per second
};
