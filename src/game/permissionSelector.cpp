#include "permissionSelector.h"

#include <string>

#include "callback.h"
#include "color.h"
#include "file.h"
#include "image.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"

namespace {

const Color& DIGIT = palette::BLACK;

const Vec2 BUTTON_AT[6] = {Vec2(75, 30),  Vec2(205, 30),  Vec2(340, 30),
                           Vec2(75, 290), Vec2(205, 290), Vec2(340, 290)};
const Vec2 OK_AT(475, 165);
const Vec2 VALUE_AT[3] = {Vec2(105, 125), Vec2(238, 125), Vec2(370, 125)};

}  // namespace

PermissionSelector::PermissionSelector() : Group("") {
    table = new Image("res/permissionTable.png", 0, 0);
    addChild(table);
    for (int i = 0; i < 6; ++i) {
        buttons[i] = new Image(i < 3 ? "res/permissionButtonUp.png" : "res/permissionButtonDown.png", 0, 0);
        addChild(buttons[i]);
    }
    ok = new Image("res/permissionButtonOK.png", 0, 0);
    addChild(ok);
    for (auto& value : values) {
        value = new Text("0", 5.0, DIGIT, 0);
        addChild(value);
    }

    table->setPosition(Vec2(0, 0));
    for (int i = 0; i < 6; ++i) {
        buttons[i]->setPosition(BUTTON_AT[i]);
    }
    ok->setPosition(OK_AT);
    for (int d = 0; d < 3; ++d) {
        values[d]->setPosition(VALUE_AT[d]);
    }

    for (int i = 0; i < 6; ++i) {
        // False: the click goes on to whatever lies beneath the arrow.
        buttons[i]->setOnClickFunc([this, i](int, int, bool) {
            changeValue(i, i < 3);
            return false;
        });
    }
    ok->setOnClickFunc([this](int, int, bool) {
        confirm();
        return true;
    });
}

PermissionSelector::~PermissionSelector() { removeChildren(true); }

void PermissionSelector::setOnClickFunc(ClickFunc f) { onClickFunc = std::move(f); }

void PermissionSelector::openFile(File* f) {
    file = f != nullptr ? f->lifetime() : std::weak_ptr<File>();
    if (f == nullptr) {
        return;
    }
    const int p = f->getPermissions();
    vals[0] = static_cast<std::int8_t>((p % 1000) / 100);
    vals[1] = static_cast<std::int8_t>((p % 100) / 10);
    vals[2] = static_cast<std::int8_t>(p % 10);
    for (int d = 0; d < 3; ++d) {
        showValue(d);
    }
}

void PermissionSelector::changeValue(int pos, bool increase) {
    // Taken as a true modulo, so a negative position still names a digit.
    const int d = ((pos % 3) + 3) % 3;
    vals[d] = static_cast<std::int8_t>(vals[d] + (increase ? 1 : -1));
    if (vals[d] > 7) {
        vals[d] = 0;
    }
    if (vals[d] < 0) {
        vals[d] = 7;
    }
    showValue(d);
}

void PermissionSelector::showValue(int d) {
    values[d]->setText(std::to_string(vals[d]));
}

void PermissionSelector::confirm() {
    // Without a live file (none opened yet, or it was destroyed) OK only takes the click. A file
    // that was moved meanwhile is written wherever it lies now.
    File* edited = getFile();
    if (edited == nullptr) {
        return;
    }
    edited->setPermissions(100 * vals[0] + 10 * vals[1] + vals[2]);
    // The report of that change runs the disk's listener, so the file is asked for again.
    edited = getFile();
    if (edited != nullptr) {
        callReplaceable(onClickFunc, edited);
    }
}
