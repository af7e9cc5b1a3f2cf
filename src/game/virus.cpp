#include "virus.h"

#include <iostream>

#include "engine.h"
#include "file.h"
#include "folder.h"
#include "utils.h"

namespace {

void printCount(const char* text, bool active) { std::cout << text << (active ? 1 : 0) << std::endl; }

// A virus harms every 10 to 20 whole seconds.
const int HARM_EVERY_FROM = 10;
const int HARM_EVERY_TO = 20;

double drawHarmCountdown() { return static_cast<double>(Engine::random(HARM_EVERY_FROM, HARM_EVERY_TO)); }

}  // namespace

Virus::Virus() : active(false), type(ERASING), nextHarm(0.0), filesCnt(0), activeFilesCnt(0) {
    type = static_cast<Type>(Engine::nextRandom() % 3);
    nextHarm = drawHarmCountdown();
    std::cout << "virus created " << static_cast<int>(type) << std::endl;
}

Virus::~Virus() {
    for (File* file : strayFiles) {
        // Only a file that is still nobody's: the virus is going away, so the file leaves
        // quietly instead of counting itself off a dying virus.
        VirusState& state = file->getVirusState();
        if (file->getFolder() == nullptr && state.virus == this) {
            state.virus = nullptr;
            state.active = false;
            delete file;
        }
    }
    std::cout << "virus deleted" << std::endl;
}

void Virus::fileAdded() {
    filesCnt += 1;
    if (filesCnt > 0 && activeFilesCnt > 0) {
        active = true;
    }
    printCount("virus file added, active ", active);
}

void Virus::fileRemoved() {
    filesCnt -= 1;
    if (filesCnt <= 0 || activeFilesCnt <= 0) {
        active = false;
    }
    printCount("virus file removed, active ", active);
}

void Virus::fileActivated() {
    activeFilesCnt += 1;
    if (activeFilesCnt > 0) {
        active = true;
    }
    printCount("virus file activated, active ", active);
}

void Virus::fileDeactivated() {
    activeFilesCnt -= 1;
    if (activeFilesCnt <= 0) {
        active = false;
    }
    printCount("virus file deactivated, active ", active);
}

bool Virus::isAlive() const { return filesCnt > 0; }

bool Virus::update(Folder* rootFolder) {
    if (nextHarm > COUNTDOWN_EPSILON) {
        nextHarm -= Engine::getDelta();
        return false;
    }
    if (!active) {
        return false;
    }
    std::cout << "harming..." << std::endl;
    bool harmed = false;
    switch (type) {
    case ERASING:
        harmed = erase(rootFolder);
        break;
    case CREATING:
        harmed = create(rootFolder);
        break;
    case MODIFYING:
        harmed = modify(rootFolder);
        break;
    }
    nextHarm = drawHarmCountdown();
    return harmed;
}

bool Virus::erase(Folder* rootFolder) {
    File* file = findRandomFile(rootFolder);
    if (file == nullptr || file->getVirusState().virus == this) {
        return false;
    }
    std::cout << "mažu soubor" << std::endl;
    // A file that its folder will not give up (a read-only disk) is still owned there.
    if (!file->getFolder()->removeFile(file->getName())) {
        return false;
    }
    delete file;
    std::cout << "virus erased some file" << std::endl;
    return true;
}

bool Virus::create(Folder* rootFolder) {
    Folder* folder = findRandomFolder(rootFolder);
    File* file = new File();
    file->setVirus(this);
    FileAddition outcome;
    while ((outcome = addFileTo(folder, file)) == FileAddition::REFUSED) {
        if (folder->getFile(file->getName()) == nullptr) {
            // Refused for another reason than the name (a read-only disk): no new name helps.
            delete file;
            return false;
        }
        file->setName(file->getName() + static_cast<char>('A' + Engine::random(0, 25)));
    }
    if (outcome == FileAddition::TAKEN_OUT) {
        // The disk was filled by this file and took it out again: the virus keeps it.
        strayFiles.push_back(file);
    }
    std::cout << "virus created some file" << std::endl;
    return true;
}

bool Virus::modify(Folder* rootFolder) {
    File* file = findRandomFile(rootFolder);
    if (file == nullptr) {
        return false;
    }
    if (file->getVirusState().virus != this) {
        file->setVirus(this);
    }
    const int others = Engine::random(0, 7);
    const int group = Engine::random(0, 7);
    const int owner = Engine::random(0, 7);
    file->setPermissions(others + 10 * group + 100 * owner);
    std::cout << "virus modified some file" << std::endl;
    return true;
}
