/*
 * Runs the modal firewall window. The constructor builds the background, close button and hint
 * once inside elements. Every change to the port map rebuilds portsGroup, laying the ports out in
 * ascending number order in a five-column grid. Icon callbacks capture a port number rather than a
 * pointer, so a rebuild or a replaced port leaves them valid. show and hide attach and detach both
 * groups together.
 */
#include "firewallManager.h"

#include <vector>

#include "color.h"
#include "engine.h"
#include "image.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"
#include "window.h"

namespace {

const int COLUMNS = 5;
const int GRID_LEFT = 80;
const int GRID_TOP = 100;
const int CELL_WIDTH = 150;
const int CELL_HEIGHT = 100;
const int LABEL_BELOW_ICON = 32;
const int MARGIN = 30;

}  // namespace

FirewallManager::FirewallManager() : Group("") {
    elements = new Group("");
    portsGroup = new Group("");

    auto background = new Image("res/firewall.png", 0, 0);
    elements->addChild(background);

    auto closeButton = new Image("res/close.png", 0, 0);
    elements->addChild(closeButton);
    closeButton->setPosition(Vec2(background->getWidth() - closeButton->getWidth() - MARGIN, MARGIN));
    closeButton->setOnClickFunc([this](int, int, bool) {
        hide();
        return true;
    });

    infoText = new Text("Kliknutím na port ho zavřeš nebo otevřeš.", 1.5, palette::BLACK, 0);
    elements->addChild(infoText);
    infoText->setPosition(Vec2((background->getWidth() - infoText->getWidth()) / 2, MARGIN));

    // The window is centred using the window size at construction time; later size changes are not
    // followed.
    setPosition(Vec2((Window::getWidth() - background->getWidth()) / 2,
                     (Window::getHeight() - background->getHeight()) / 2));
}

FirewallManager::~FirewallManager() {
    elements->removeChildren(true);
    portsGroup->removeChildren(true);
    destroyChild(elements);
    destroyChild(portsGroup);
}

void FirewallManager::addPort(const Port& port) {
    // A port with the same number is replaced whole, its open state included.
    ports.insert_or_assign(port.number, port);
    refresh();
}

Port FirewallManager::getPort(int number) const {
    auto it = ports.find(number);
    return it != ports.end() ? it->second : Port();
}

Port FirewallManager::getRandomClosedPort() const { return pickRandom(false); }

Port FirewallManager::getRandomOpenPort() const { return pickRandom(true); }

// Collects pointers to matching entries and draws one between 0 and count - 1; with no match, it
// returns a closed port numbered 0.
Port FirewallManager::pickRandom(bool open) const {
    std::vector<const Port*> candidates;
    for (const auto& entry : ports) {
        if (entry.second.open == open) {
            candidates.push_back(&entry.second);
        }
    }
    if (candidates.empty()) {
        return Port();
    }
    const int k = Engine::random(0, static_cast<int>(candidates.size()) - 1);
    return *candidates[k];
}

void FirewallManager::show() { showModal(this, {elements, portsGroup}); }

void FirewallManager::hide() { hideModal(this, {elements, portsGroup}); }

// An unknown number changes no port but still rebuilds the grid.
void FirewallManager::togglePort(std::int32_t number) {
    auto it = ports.find(number);
    if (it != ports.end()) {
        it->second.open = !it->second.open;
    }
    refresh();
}

void FirewallManager::refresh() {
    // During a click on an icon this only unlinks the old icons; the engine frees them
    // after the frame, so the running callback's icon outlives the rebuild.
    portsGroup->removeChildren(true);
    int index = 0;
    for (const auto& entry : ports) {
        addPortCell(entry.second, index);
        ++index;
    }
}

void FirewallManager::addPortCell(const Port& port, int index) {
    // Index 7, for example, goes to column 2 and row 1, which puts the icon at (380, 200).
    const int iconX = GRID_LEFT + CELL_WIDTH * (index % COLUMNS);
    const int iconY = GRID_TOP + CELL_HEIGHT * (index / COLUMNS);

    auto icon = new Image(port.open ? "res/openedPort.png" : "res/closedPort.png", 0, 0);
    icon->setPosition(Vec2(iconX, iconY));
    const std::int32_t number = port.number;
    icon->setOnClickFunc([this, number](int, int, bool) {
        togglePort(number);
        return true;
    });

    auto label = new Text(std::to_string(port.number) + " (" + port.name + ")", 1.0, palette::WHITE, 0);
    // The label is centred under the icon by shifting it half the width difference, so a label
    // wider than the icon starts to its left.
    label->setPosition(Vec2(iconX - (label->getWidth() - icon->getWidth()) / 2, iconY + LABEL_BELOW_ICON));

    portsGroup->addChild(icon);
    portsGroup->addChild(label);
}
