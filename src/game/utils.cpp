/*
 * Helpers the game shares. getFilePath builds a file's address by names, and getFileFromPath walks
 * it back down from the disk's root. Others pick random files or folders from a subtree, format
 * sizes, and convert between UTF-8 and 16-bit units. The rest step a list's scroll and show or
 * hide a modal window by switching the engine's input root.
 */
#include "utils.h"

#include <cstdio>
#include <limits>

#include "disk.h"
#include "engine.h"
#include "file.h"
#include "folder.h"
#include "group.h"

namespace {

const char16_t REPLACEMENT = 0xFFFD;

}  // namespace

FilePath getFilePath(const File* f) {
    FilePath address;
    // The path grows innermost first. For a file "a.txt" in "docs" under the root, it becomes
    // ["a.txt", "docs", root name], and the root's name is then popped.
    address.path.push_back(f->getName());
    Folder* folder = f->getFolder();
    if (folder == nullptr) {
        return address;
    }
    address.disk = folder->getDisk();
    for (; folder != nullptr; folder = folder->getParent()) {
        address.path.push_back(folder->getName());
    }
    // The root folder names the disk, not a step of the way.
    address.path.pop_back();
    address.valid = true;
    return address;
}

File* getFileFromPath(FilePath p) {
    if (!p.valid || p.disk == nullptr || p.path.empty()) {
        return nullptr;
    }
    Folder* current = p.disk->getRootFolder();
    if (current == nullptr) {
        return nullptr;
    }
    // Consumes folder names from the back, outermost first, until only the file's name remains.
    while (p.path.size() > 1) {
        Folder* next = current->getFolder(p.path.back());
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        p.path.pop_back();
    }
    return current->getFile(p.path.back());
}

File* findRandomFile(Folder* folder) {
    std::vector<File*> files;
    folder->getAllFilesRecursively(files);
    if (files.empty()) {
        return nullptr;
    }
    // The index is drawn within 0 to size − 1, so any file of the subtree can be picked.
    return files[static_cast<std::size_t>(Engine::random(0, static_cast<int>(files.size()) - 1))];
}

Folder* findRandomFolder(Folder* folder) {
    FolderListing folders;
    folder->getAllFoldersRecursively(folders, true, 0);
    return folders[static_cast<std::size_t>(Engine::random(0, static_cast<int>(folders.size()) - 1))].first;
}

std::string fileSizeToStr(std::int64_t sz) {
    static const char* const UNITS[] = {"B", "kiB", "MiB", "GiB", "TiB"};
    double d = static_cast<double>(sz);
    int unit = 0;
    // Stops at TiB: 1536 becomes "1.50 kiB", and 2^50 bytes becomes "1024.00 TiB".
    while (unit < 4 && d >= 1024.0) {
        d /= 1024.0;
        unit += 1;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f %s", d, UNITS[unit]);
    return text;
}

void utf8toWStr(std::u16string& dest, const std::string& src) {
    dest.clear();
    int pending = 0;
    std::uint16_t unit = 0;
    for (char c : src) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (pending > 0) {
                dest.push_back(REPLACEMENT);
                pending = 0;
            }
            dest.push_back(static_cast<char16_t>(byte));
        } else if (byte < 0xC0) {
            if (pending == 0) {
                dest.push_back(REPLACEMENT);
                continue;
            }
            // Each continuation adds six bits: "é" (0xC3 0xA9) starts from 0x03 and ends as (0x03
            // << 6) + 0x29 = 0xE9. The mask keeps only 16 bits for four-byte sequences.
            unit = static_cast<std::uint16_t>(((unit << 6) & 0xFFFF) + (byte & 0x3F));
            pending -= 1;
            if (pending == 0) {
                dest.push_back(static_cast<char16_t>(unit));
            }
        } else if (byte < 0xE0) {
            pending = 1;
            unit = byte & 0x1F;
        } else if (byte < 0xF0) {
            pending = 2;
            unit = byte & 0x0F;
        } else if (byte < 0xF8) {
            pending = 3;
            unit = byte & 0x07;
        } else {
            dest.push_back(REPLACEMENT);
            pending = 0;
        }
    }
    if (pending > 0) {
        dest.push_back(REPLACEMENT);
    }
}

void wstrToUtf8(std::string& dest, const std::u16string& src) {
    dest.clear();
    // Each unit is encoded alone, so a surrogate pair becomes two three-byte sequences.
    for (char16_t u : src) {
        if (u < 0x80) {
            dest.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            dest.push_back(static_cast<char>(0xC0 | (u >> 6)));
            dest.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            dest.push_back(static_cast<char>(0xE0 | (u >> 12)));
            dest.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            dest.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

bool liesIn(const Folder* folder, const Folder* ancestor) {
    // Walks the parent links upward until it reaches the ancestor or the root.
    for (const Folder* f = folder; f != nullptr && ancestor != nullptr; f = f->getParent()) {
        if (f == ancestor) {
            return true;
        }
    }
    return false;
}

bool drawOneInTen() { return Engine::random(0, 1000000) > 900000; }

std::int32_t scrolledTop(std::int32_t top, int amount) {
    if (amount > 0) {
        // At the top the value stays 0, and at the int32 maximum it stays there, so one wheel step
        // never wraps.
        return top > 0 ? top - 1 : 0;
    }
    return top < std::numeric_limits<std::int32_t>::max() ? top + 1 : top;
}

void showModal(Group* window, std::initializer_list<Object*> parts) {
    for (Object* part : parts) {
        window->addChild(part);
    }
    Engine::setInputRoot(window);
}

void hideModal(Group* window, std::initializer_list<Object*> parts) {
    for (Object* part : parts) {
        window->removeChild(part);
    }
    Engine::setInputRoot(nullptr);
}
