/*
 * Builds the modal message box from a content group kept apart from the window itself. show and
 * hide only attach and detach that group through showModal and hideModal, so a hidden window keeps
 * its message and options. setMessage starts over from clear. Each addOption stacks its option
 * below the running offset optPos, which the message sets to its own height plus 15.
 */
#include "messageWindow.h"

#include "callback.h"
#include "engine.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "window.h"

namespace {
const Color& BACKGROUND = palette::DARK_GREY;
const Color& MESSAGE = palette::WHITE;
const Color& OPTION = palette::LIGHT_GREY;
const Color& OPTION_HOVER = palette::HOVER_GREY;
}  // namespace

MessageWindow::MessageWindow() : Group(""), elements(new Group("")) {
    // The content sits a quarter of the window's size from its corner, so the half-size background
    // is centred; in a 1280 by 720 window it spans 320 to 960 and 180 to 540.
    elements->setPosition(Vec2(Window::getWidth() / 4, Window::getHeight() / 4));
    clear();
}

MessageWindow::~MessageWindow() {
    elements->removeChildren(true);
    destroyChild(elements);
}

void MessageWindow::clear() {
    elements->removeChildren(true);
    optPos = 0;
    elements->addChild(new Rectangle(Window::getWidth() / 2, Window::getHeight() / 2, BACKGROUND));
}

void MessageWindow::setMessage(const std::string& message) {
    clear();
    auto* text = new Text(message, 1.0, MESSAGE, Window::getWidth() / 2 - 20);
    text->setPosition(Vec2(10, 10));
    elements->addChild(text);
    optPos += text->getHeight() + 15;
}

void MessageWindow::addOption(const std::string& label, int code) {
    auto* option = new Text(label, 1.0, OPTION, Window::getWidth() / 2 - 30);
    elements->addChild(option);
    option->setPosition(Vec2(20, optPos));
    // Options stack directly under one another, with no gap.
    optPos += option->getHeight();
    // The callback may destroy this window: nothing of it is touched after the call.
    option->setOnClickFunc([this, code](int, int, bool) {
        callReplaceable(onClickFunc, code);
        return true;
    });
    option->setOnInFunc([option](int, int) {
        option->setColor(OPTION_HOVER);
        return true;
    });
    option->setOnOutFunc([option](int, int) {
        option->setColor(OPTION);
        return true;
    });
}

void MessageWindow::setOnClickFunc(ClickFunc f) { onClickFunc = std::move(f); }

void MessageWindow::show() { showModal(this, {elements}); }

void MessageWindow::hide() { hideModal(this, {elements}); }
