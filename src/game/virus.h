#pragma once

#include <vector>

class File;
class Folder;
class Virus;

// How near zero a countdown in seconds counts as run out: a virus's next harm, and the freeze
// that a finished scan puts on the viruses, which is never held at zero.
inline constexpr double COUNTDOWN_EPSILON = 1e-9;

// The infection record that every File carries.
struct VirusState {
    Virus* virus = nullptr;  // not owned; null for a clean file
    bool active = false;      // counted among the virus's active files
    bool discovered = false;  // found by an antivirus scan
};

// One infection: counts its files and harms the tree it is given on its own countdown.
// The fields are public so that the self-check and the tests can steer and read it directly.
class Virus {
public:
    enum Type { ERASING = 0, CREATING = 1, MODIFYING = 2 };

    // A virus of a random kind with no files, inactive, with a countdown of 10 to 20 seconds.
    Virus();
    // Must outlive every file that names it; frees what it made that no folder took.
    ~Virus();
    Virus(const Virus&) = delete;
    Virus& operator=(const Virus&) = delete;

    // The counting operations each print one line ending in the new active state (1 or 0).
    void fileAdded();
    void fileRemoved();
    void fileActivated();
    void fileDeactivated();
    // True while the virus infects any file, backup copies included.
    bool isAlive() const;
    // One step of the countdown on the tree below rootFolder; true when it harmed a file now.
    bool update(Folder* rootFolder);

    bool active;
    Type type;
    double nextHarm;
    int filesCnt;
    int activeFilesCnt;

private:
    // Lets the tests look inside the virus without widening its interface.
    friend class VirusInspector;

    bool erase(Folder* rootFolder);
    bool create(Folder* rootFolder);
    bool modify(Folder* rootFolder);

    // Files this virus created that a full disk took out again: nobody else holds them.
    std::vector<File*> strayFiles;
};
