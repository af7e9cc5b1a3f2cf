#pragma once

#include <functional>
#include <string>

class Group;
class Rectangle;

// What the file panel and the folder tree build alike: the background with its shade for the disk
// shown, the scroll marks, and the context menu with its items and its closing.
namespace panelParts {

enum class ScrollMark { UP, DOWN };

// Adds the panel's background, width x height in the shade of a writable disk, as the panel's
// next child. A right click on it runs openMenu with the window point, a turn of the wheel runs
// scroll with its amount; both, and a left click, end there.
Rectangle* addBackground(Group& panel, int width, int height, std::function<void(int x, int y)> openMenu,
                         std::function<void(int amount)> scroll);

// Adds the up arrow in the top right corner of area, or the down arrow in its bottom right
// corner, to marks; the picture takes no clicks.
void addScrollMark(Group& marks, const Rectangle& area, ScrollMark mark);
// Gives the background the shade of a read-only or of a writable disk; it is made anew only
// when its colour changes.
void shadeBackground(Rectangle& background, bool readOnly);
// Deletes the menu's old items, makes it the input root, attaches it to the panel as its last
// child and gives it an empty background that takes every click missing the items: the click
// runs close and then returns clickTaken. The caller sizes the background to the items.
Rectangle* openMenu(Group& panel, Group& menu, std::function<void()> close, bool clickTaken);
// Adds an item under those before it, at the height the items so far fill; a click of either
// button runs action and ends there. Width and height grow to hold the item.
void addMenuItem(Group& menu, const std::string& label, std::function<void()> action, int& width, int& height);
// Detaches the menu from the panel and gives input back to the whole scene; the items stay
// until the next opening.
void closeMenu(Group& panel, Group& menu);

}  // namespace panelParts
