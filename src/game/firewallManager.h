#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "group.h"

class Text;

// One port of the simulated firewall. Number 0 stands for "no port" in lookups and picks.
struct Port {
    // Always makes a closed port.
    explicit Port(std::int32_t number = 0, const std::string& name = "") : number(number), name(name) {}

    std::int32_t number;
    std::string name;  // UTF-8, shown in the port's label
    bool open = false;
};

// The task manager and the window hand ports around by value.
static_assert(std::is_copy_constructible_v<Port> && std::is_copy_assignable_v<Port>);

// The modal firewall window: every port as an icon with its label in a grid of five
// columns; clicking an icon opens or closes that port. Hidden, it has no children.
class FirewallManager : public Group {
public:
    // Builds the hidden window, centred on the screen.
    FirewallManager();
    ~FirewallManager() override;

    // Stores a copy under its number, replacing a port of that number, and rebuilds the grid.
    void addPort(const Port& port);
    // A copy of the port with that number; a closed port numbered 0 when there is none.
    Port getPort(int number) const;
    // A random closed port; number 0 when every port is open.
    Port getRandomClosedPort() const;
    // A random open port; number 0 when every port is closed.
    Port getRandomOpenPort() const;
    // Attaches the window's parts and makes it the input root.
    void show();
    // Detaches the window's parts and gives input back to the whole scene.
    void hide();
    // Rebuilds the grid of icons and labels from the ports; safe from an icon's own callback.
    void refresh();

private:
    Port pickRandom(bool open) const;
    void togglePort(std::int32_t number);
    // The icon and the label of the port at that place of the grid, five to a row.
    void addPortCell(const Port& port, int index);

    std::map<std::int32_t, Port> ports;
    Group* portsGroup;  // owned
    Group* elements;    // owned
    Text* infoText;     // a child of elements, which owns it
};
