/*
 * Runs the simulated scan in two steps. processFolder marks every infected file of the folder's
 * subtree as discovered at once, shows the waiting window and starts a countdown from the file
 * count. update subtracts each frame's delta from that countdown, and once it runs out deletes the
 * window and reports the infected count through the callback.
 */
#include "antivirusManager.h"

#include <vector>

#include "callback.h"
#include "engine.h"
#include "file.h"
#include "folder.h"
#include "messageWindow.h"

namespace {
// The waiting time for a scan of that many files, in seconds.
double timeoutFor(std::size_t files) {
    if (files <= 9) {
        return 5.0;
    }
    // Grows 0.1 s per file from 10 files upward: 10 files wait 6.0 s and 50 wait 10.0 s, 99 wait
    // 14.9 s, and 100 or more are capped at 15 s.
    if (files <= 99) {
        return 5.0 + 0.1 * static_cast<double>(files);
    }
    return 15.0;
}
}  // namespace

AntivirusManager::AntivirusManager() : Group("") {}

AntivirusManager::~AntivirusManager() {
    destroyChild(msg);
    msg = nullptr;
}

void AntivirusManager::setOnScanComplete(ScanFunc f) { onScanComplete = std::move(f); }

void AntivirusManager::processFolder(Folder* folder) {
    // A scan already running keeps its shown window, and its countdown and count are replaced
    // below.
    if (msg == nullptr) {
        msg = new MessageWindow();
        addChild(msg);
        msg->setMessage("Prosím počkej, než se dokončí skenování...");
    }
    msg->show();

    std::vector<File*> files;
    folder->getAllFilesRecursively(files);
    std::int32_t infected = 0;
    for (File* file : files) {
        VirusState& state = file->getVirusState();
        if (state.virus != nullptr) {
            state.discovered = true;
            infected += 1;
        }
    }
    scanTimeout = timeoutFor(files.size());
    scanResult = infected;
}

void AntivirusManager::update() {
    // A countdown at 0 or below means no scan is running.
    if (scanTimeout <= 0.0) {
        return;
    }
    scanTimeout -= Engine::getDelta();
    if (scanTimeout > 0.0) {
        return;
    }
    msg->hide();
    destroyChild(msg);
    msg = nullptr;
    // Last, so that the callback finds the manager idle and may start the next scan.
    callReplaceable(onScanComplete, scanResult);
}
