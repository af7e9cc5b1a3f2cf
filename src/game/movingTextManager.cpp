/*
 * Scrolls notices across the ticker around one shared entry point, startingPos. addText places a
 * notice there and moves the point past that notice plus GAP. Each update resets the point to the
 * window's right edge, and scroll then pushes it behind the tail of every notice still in flight.
 * Restarted and new notices therefore line up behind those ahead instead of overlapping them.
 */
#include "movingTextManager.h"

#include "engine.h"
#include "text.h"
#include "vec2.h"
#include "window.h"

namespace {

const int GAP = 20;

}  // namespace

MovingTextManager::MovingTextManager() : Group(""), startingPos(Window::getWidth()) {}

MovingTextManager::~MovingTextManager() { removeChildren(true); }

void MovingTextManager::addText(const std::string& text, int repeatCnt, const Color& color) {
    auto notice = new Text(text, 1.0, color, 0);
    notice->setPosition(Vec2(startingPos, 0));
    addChild(notice);
    // A count of 3 stores 2, the passes after the first one; a count of 0 or below stores -1,
    // which scroll never lowers.
    texts.push_back(MovingText{notice, repeatCnt > 0 ? repeatCnt - 1 : -1});
    startingPos += notice->getWidth() + GAP;
}

void MovingTextManager::clear() {
    texts.clear();
    removeChildren(true);
}

void MovingTextManager::update() {
    startingPos = Window::getWidth();
    scroll(speed * Engine::getDelta());
    restartPassed();
    Group::update();
}

void MovingTextManager::scroll(double step) {
    for (auto it = texts.begin(); it != texts.end();) {
        Text* notice = it->text;
        notice->setPosition(notice->getPosition() - Vec2(step, 0));
        const double x = notice->getPosition().getX();
        const int w = notice->getWidth();
        // Only finite notices lose a pass. A notice still holding passes is sent back by
        // restartPassed in the same update, so each crossing of the left edge counts once.
        if (x < -w && it->repeatCnt >= 0) {
            --it->repeatCnt;
            if (it->repeatCnt < 0) {
                destroyChild(notice);
                it = texts.erase(it);
                continue;
            }
        }
        const double tail = x + w + GAP;
        if (tail > startingPos) {
            startingPos = static_cast<std::int32_t>(tail);
        }
        ++it;
    }
}

void MovingTextManager::restartPassed() {
    // Restarted notices queue up directly behind one another, without the gap.
    for (MovingText& entry : texts) {
        Text* notice = entry.text;
        if (notice->getPosition().getX() < -notice->getWidth()) {
            notice->setPosition(Vec2(startingPos, 0));
            startingPos += notice->getWidth();
        }
    }
}
