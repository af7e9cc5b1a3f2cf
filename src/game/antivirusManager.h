#pragma once

#include <cstdint>
#include <functional>

#include "group.h"

class Folder;
class MessageWindow;

// The antivirus: marks the infected files of a folder tree at once, then holds a modal waiting
// window for a time that grows with the number of files and reports the count at the end.
class AntivirusManager : public Group {
public:
    using ScanFunc = std::function<void(std::int32_t)>;

    AntivirusManager();
    // Deletes the waiting window of a running scan; the callback is not called.
    ~AntivirusManager() override;

    // Replaces the callback that a finished scan calls with the number of infected files.
    void setOnScanComplete(ScanFunc f);
    // Scans the folder's whole subtree (never null). During a running scan it starts the scan
    // over on this folder, keeping the waiting window that is already shown.
    void processFolder(Folder* folder);
    // Counts the running scan down by the frame delta; the update that reaches 0 closes the
    // window and, last, reports. The children are not updated.
    void update() override;

private:
    double scanTimeout = 0.0;
    std::int32_t scanResult = 0;
    MessageWindow* msg = nullptr;  // owned; a child while a scan runs, null otherwise
    ScanFunc onScanComplete;
};
