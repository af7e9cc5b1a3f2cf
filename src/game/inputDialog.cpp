#include "inputDialog.h"

#include "callback.h"
#include "engine.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "window.h"

namespace {
// The length of a UTF-8 line in 16-bit units, which is how the box counts characters.
std::size_t unitCount(const std::string& line) {
    std::u16string units;
    utf8toWStr(units, line);
    return units.size();
}
}  // namespace

InputDialog::InputDialog() : Group("") {
    addChild(new Rectangle(300, 100, palette::DARK_GREY));
    setPosition(Vec2((Window::getWidth() / 2.0 - 300) / 2, (Window::getHeight() / 2.0 - 100) / 2));

    auto* prompt = new Text("Zadej název složky a stiskni Enter.", 1.0, palette::WHITE, 0);
    addChild(prompt);
    prompt->setPosition(Vec2(10, 10));

    text = new Text("", 1.0, palette::WHITE, 0);
    addChild(text);
    text->setPosition(Vec2(10, 40));

    // The limit is checked before the chunk goes in, so a chunk of several characters may
    // carry the line past it once.
    text->setOnTextFunc([this](const char* chunk) {
        if (unitCount(text->getText()) < MAX_CHARACTERS) {
            text->setText(text->getText() + chunk);
        }
        return false;
    });
    // Every key ends here, so nothing behind the box reacts to keys while it is open.
    text->setKeyDownFunc([this](const SDL_Scancode& scancode) {
        if (scancode == SDL_SCANCODE_BACKSPACE) {
            std::u16string units;
            utf8toWStr(units, text->getText());
            if (!units.empty()) {
                units.pop_back();
            }
            std::string shorter;
            wstrToUtf8(shorter, units);
            text->setText(shorter);
        } else if (scancode == SDL_SCANCODE_RETURN) {
            const std::string line = text->getText();
            if (!line.empty()) {
                // The callback may end the box's life: nothing of the box is touched afterwards.
                callReplaceable(onDone, line);
            }
        }
        return true;
    });

    Engine::setInputRoot(this);
}

InputDialog::~InputDialog() {
    removeChildren(true);
    if (Engine::getInputRoot() == this) {
        Engine::setInputRoot(nullptr);
    }
}

void InputDialog::setDoneFunc(DoneFunc f) { onDone = std::move(f); }
