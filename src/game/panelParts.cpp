/*
 * Gives the file panel and the folder tree one way to build their background, their scroll marks
 * and their context menu. A menu goes through openMenu, then addMenuItem for each item with width
 * and height carried from call to call, then the caller sizes the returned background. closeMenu
 * detaches the menu but keeps its items until the next openMenu deletes them.
 */
#include "panelParts.h"

#include <algorithm>

#include "engine.h"
#include "group.h"
#include "image.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"

namespace panelParts {

Rectangle* addBackground(Group& panel, int width, int height, std::function<void(int x, int y)> openMenu,
                         std::function<void(int amount)> scroll) {
    auto* background = new Rectangle(width, height, palette::PANEL_GREY);
    panel.addChild(background);
    background->setOnClickFunc([openMenu = std::move(openMenu)](int x, int y, bool right) {
        if (right) {
            openMenu(x, y);
        }
        // Returning true for every click stops left clicks at the background too, so they never
        // reach what lies under the panel.
        return true;
    });
    background->setOnScrollFunc([scroll = std::move(scroll)](int amount) {
        scroll(amount);
        return true;
    });
    return background;
}

void addScrollMark(Group& marks, const Rectangle& area, ScrollMark mark) {
    const bool atBottom = mark == ScrollMark::DOWN;
    auto* picture = new Image(atBottom ? "res/arrowDown.png" : "res/arrowUp.png", 0, 0);
    const int y = atBottom ? area.getHeight() - picture->getHeight() : 0;
    picture->setPosition(Vec2(area.getWidth() - picture->getWidth(), y));
    marks.addChild(picture);
}

void shadeBackground(Rectangle& background, bool readOnly) {
    const Color& shade = readOnly ? palette::READ_ONLY_BACKGROUND : palette::PANEL_GREY;
    if (background.getColor() != shade) {
        background.setColor(shade);
    }
}

Rectangle* openMenu(Group& panel, Group& menu, std::function<void()> close, bool clickTaken) {
    menu.removeChildren(true);
    Engine::setInputRoot(&menu);
    panel.addChild(&menu);

    auto* background = new Rectangle(0, 0, palette::DARK_GREY);
    menu.addChild(background);
    // Because it ignores the event position, the zero-size background still catches clicks outside
    // the items, and such a click closes the menu.
    background->ignoreEventPosition(true);
    background->setOnClickFunc([close = std::move(close), clickTaken](int, int, bool) {
        close();
        return clickTaken;
    });
    return background;
}

void addMenuItem(Group& menu, const std::string& label, std::function<void()> action, int& width, int& height) {
    auto* item = new Text(label, 1.0, palette::WHITE, 0);
    item->setPosition(Vec2(0, height));
    // width keeps the widest label and height sums the item heights: items 14 and 16 high leave
    // height at 30, and the next item goes at y 30.
    width = std::max(width, item->getWidth());
    height += item->getHeight();
    menu.addChild(item);
    item->setOnClickFunc([action = std::move(action)](int, int, bool) {
        action();
        return true;
    });
}

void closeMenu(Group& panel, Group& menu) {
    Engine::setInputRoot(nullptr);
    panel.removeChild(&menu);
}

}  // namespace panelParts
