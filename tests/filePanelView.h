#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fileManager.h"
#include "image.h"
#include "testSupport.h"
#include "text.h"

// Reading and clicking the file panel's list, shared by the tests of the panel and of the
// permission editor that lies over it.
namespace filepanel {

struct Row {
    Image* icon;
    Text* text;
};

// What one build of the list holds, in the order the panel added it.
struct ListView {
    Text* header = nullptr;
    Image* up = nullptr;
    std::vector<Row> rows;
    Image* down = nullptr;
};

using testsupport::childrenOf;

// The panel's children are its background, the list and, while it is open, the menu.
inline Group* listOf(FileManager* panel) { return dynamic_cast<Group*>(childrenOf(panel).at(1)); }

inline Group* menuOf(FileManager* panel) {
    auto kids = childrenOf(panel);
    return kids.size() == 3 ? dynamic_cast<Group*>(kids[2]) : nullptr;
}

inline ListView viewOf(FileManager* panel) {
    ListView view;
    auto objects = childrenOf(listOf(panel));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i == 0) {
            view.header = dynamic_cast<Text*>(objects[i]);
            continue;
        }
        auto image = dynamic_cast<Image*>(objects[i]);
        if (image != nullptr && image->getFilename() == "res/arrowUp.png") {
            view.up = image;
        } else if (image != nullptr && image->getFilename() == "res/arrowDown.png") {
            view.down = image;
        } else if (image != nullptr && i + 1 < objects.size()) {
            view.rows.push_back({image, dynamic_cast<Text*>(objects[i + 1])});
            ++i;
        }
    }
    return view;
}

// The row whose text starts with the file's name, or null.
inline Text* rowOf(FileManager* panel, const std::string& name) {
    for (const Row& row : viewOf(panel).rows) {
        if (row.text != nullptr && row.text->getText().compare(0, name.size() + 1, name + " ") == 0) {
            return row.text;
        }
    }
    return nullptr;
}

// A press a few pixels into the drawable's left part, half way down.
template <class T>
void pushClickOn(const T* drawable, bool right = false) {
    const Vec2 p = drawable->getCombinedPosition();
    testsupport::pushClick(static_cast<int>(p.getX()) + 5, static_cast<int>(p.getY()) + drawable->getHeight() / 2,
                           right);
}

// Events for one frame that delete the row's file before the game can rebuild the list: a
// right click that opens the menu on the row (its items start at the pointer), then a click
// on its second item, "Smazat soubor" while the clipboard is empty.
inline void pushDeleteThroughMenu(const Text* row) {
    const int x = static_cast<int>(row->getCombinedPosition().getX()) + 5;
    const int y = static_cast<int>(row->getCombinedPosition().getY()) + row->getHeight() / 2;
    const int itemHeight = Text("Smazat soubor", 1.0, Color(255, 255, 255, 255), 0).getHeight();
    testsupport::pushClick(x, y, true);
    testsupport::pushClick(x + 5, y + itemHeight + itemHeight / 2);
}

}  // namespace filepanel
