#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "disk.h"
#include "file.h"
#include "fileInspector.h"
#include "folder.h"
#include "testSupport.h"

// Fixtures shared by the tests of the disk model.
namespace fixtures {

// A random download under a chosen name.
inline File* namedFile(const std::string& name) {
    File* f = new File();
    f->setName(name);
    return f;
}

// The lines of captured output, without their line breaks.
inline std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// One delivered change in a form that compares and prints well.
inline std::string describe(const DiskChange& c) {
    static const char* const TYPES[] = {"FOLDER_ADDED",  "FOLDER_REMOVED", "FOLDER_MODIFIED",
                                        "FILE_ADDED",    "FILE_REMOVED",   "FILE_MODIFIED"};
    std::string text = TYPES[c.type];
    text += " " + (c.folder != nullptr ? c.folder->getName() : std::string("-"));
    if (c.file != nullptr) {
        text += " " + c.file->getName();
    }
    if (c.fullDisk) {
        text += " full";
    }
    return text;
}

// Records everything a disk delivers, in order, described at delivery (removed folders and
// files may be deleted right after).
struct ChangeLog {
    explicit ChangeLog(Disk& disk) {
        disk.setOnChange([this](DiskChange c) {
            changes.push_back(c);
            described.push_back(describe(c));
        });
    }
    std::vector<std::string> lines() const { return described; }
    void clear() {
        changes.clear();
        described.clear();
    }
    std::vector<DiskChange> changes;
    std::vector<std::string> described;
};

// Word lists of the test's own, in a scratch working directory, one entry a line; a list left
// out has no file at all. Names are drawn from them from the next generation on, and from the
// shipped lists again once this is gone.
class OwnWordLists {
public:
    OwnWordLists(const std::optional<std::vector<std::string>>& adjectives,
                 const std::optional<std::vector<std::string>>& nouns) {
        std::remove("res");  // only the link into the source tree
        std::filesystem::create_directories("res/files");
        write("res/files/pridavna", adjectives);
        write("res/files/jmena", nouns);
        FileInspector::forgetWordLists();
    }
    ~OwnWordLists() { FileInspector::forgetWordLists(); }
    OwnWordLists(const OwnWordLists&) = delete;
    OwnWordLists& operator=(const OwnWordLists&) = delete;

private:
    static void write(const char* path, const std::optional<std::vector<std::string>>& words) {
        if (!words) {
            return;
        }
        std::ofstream out(path, std::ios::binary);
        for (const std::string& word : *words) {
            out << word << "\n";
        }
    }

    testsupport::ScratchDir scratch;
};

}  // namespace fixtures
