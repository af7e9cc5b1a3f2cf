#include "fileManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "color.h"
#include "disk.h"
#include "engine.h"
#include "file.h"
#include "folder.h"
#include "image.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"

namespace {

const Color BACKGROUND(100, 100, 100, 255);
const Color READ_ONLY_BACKGROUND(150, 100, 100, 255);
const Color MENU_BACKGROUND(50, 50, 50, 255);
const Color PLAIN(255, 255, 255, 255);
const Color ON_CLIPBOARD(150, 150, 150, 255);
const Color DISCOVERED(255, 100, 100, 255);

const char* const ARROW_UP = "res/arrowUp.png";
const char* const ARROW_DOWN = "res/arrowDown.png";

const char* iconFor(File::Type type) {
    switch (type) {
    case File::TEXT:
        return "res/file.png";
    case File::EXECUTABLE:
        return "res/exe.png";
    case File::IMAGE:
        return "res/img.png";
    case File::VIDEO:
        return "res/vid.png";
    }
    return "res/file.png";
}

// printf into a 128-byte buffer, growing it for the rare text that does not fit, so a long
// file name is shown whole instead of running past the buffer.
std::string formatRow(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string formatRow(const char* pattern, ...) {
    char buffer[128];
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(buffer, sizeof(buffer), pattern, args);
    va_end(args);
    std::string text;
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof(buffer)) {
        text = buffer;
    } else if (needed >= 0) {
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(&text[0], text.size(), pattern, again);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(again);
    return text;
}

bool onReadOnlyDisk(const Folder* folder) {
    return folder != nullptr && folder->getDisk() != nullptr && folder->getDisk()->isReadOnly();
}

}  // namespace

FileManager::FileManager(int width, int height) : Group("") {
    background = new Rectangle(width, height, BACKGROUND);
    addChild(background);
    fileGroup = new Group("");
    addChild(fileGroup);
    background->setOnClickFunc([this](int x, int y, bool right) {
        if (right) {
            showContextMenu();
            placeContextMenu(x, y);
        }
        return true;
    });
    topFilePos = 0;
    background->setOnScrollFunc([this](int amount) {
        if (amount > 0) {
            topFilePos -= 1;
            if (topFilePos < 0) {
                topFilePos = 0;
            }
        } else if (topFilePos < std::numeric_limits<std::int32_t>::max()) {
            topFilePos += 1;
        }
        display(folder);
        return true;
    });
    contextMenu = new Group("");
}

FileManager::~FileManager() {
    clearView();
    contextMenu->removeChildren(true);
    // The parts may still be linked to this panel; its child list goes with it.
    Engine::destroyLater(fileGroup);
    Engine::destroyLater(background);
    Engine::destroyLater(contextMenu);
}

void FileManager::setOnClickFunc(ClickFunc f) { onClickFunc = std::move(f); }

void FileManager::clearView() {
    selected = nullptr;
    folder = nullptr;
    retireRows();
    // During a pass this only unlinks the rows; the engine frees them after the frame, so a
    // row whose own callback got here outlives the call.
    fileGroup->removeChildren(true);
}

void FileManager::retireRows() {
    rowGeneration += 1;
    rowFiles.clear();
}

void FileManager::display(Folder* shown) {
    if (shown == nullptr) {
        return;
    }
    clearView();
    folder = shown;

    std::string title = folder->getName();
    if (folder->isCompressed()) {
        title += " (komprimovaná složka)";
    }
    auto header = new Text(title, 1.0, PLAIN, 0);
    fileGroup->addChild(header);

    // The background is made anew only when its colour changes.
    const Color shade = onReadOnlyDisk(folder) ? READ_ONLY_BACKGROUND : BACKGROUND;
    if (background->getColor() != shade) {
        background->setColor(shade);
    }

    double y = header->getHeight();
    if (topFilePos != 0) {
        auto up = new Image(ARROW_UP, 0, 0);
        fileGroup->addChild(up);
        up->setPosition(Vec2(background->getWidth() - up->getWidth(), 0));
    }

    // Rows of earlier builds were retired by clearView; only these may act.
    const std::uint32_t generation = rowGeneration;
    const File* onClipboard = clipboard.valid ? getFileFromPath(clipboard) : nullptr;
    std::int32_t index = 0;
    for (File* file : folder->getFiles()) {
        if (index++ < topFilePos) {
            continue;
        }
        auto icon = new Image(iconFor(file->getType()), 0, 0);
        icon->setPosition(Vec2(10, y));
        fileGroup->addChild(icon);

        const VirusState& infection = file->getVirusState();
        Color color = PLAIN;
        if (file == onClipboard) {
            color = ON_CLIPBOARD;
        } else if (infection.virus != nullptr && infection.discovered) {
            color = DISCOVERED;
        }
        auto text = new Text(rowText(file), 1.0, color, 0);
        text->setPosition(Vec2(2 * icon->getWidth(), y + 5));
        fileGroup->addChild(text);
        rowFiles.push_back(file);
        text->setOnClickFunc([this, file, generation](int x, int cy, bool right) {
            if (generation != rowGeneration) {
                // The file may be gone since the row was built: the click is swallowed.
                return true;
            }
            selected = file;
            if (right) {
                showContextMenu();
                placeContextMenu(x, cy);
            } else if (onClickFunc) {
                ClickFunc callback = onClickFunc;
                callback(file);
            }
            return true;
        });

        y += icon->getHeight();
        if (y > background->getHeight() - icon->getHeight()) {
            auto down = new Image(ARROW_DOWN, 0, 0);
            fileGroup->addChild(down);
            down->setPosition(Vec2(background->getWidth() - down->getWidth(),
                                   background->getHeight() - down->getHeight()));
            break;
        }
    }
}

std::string FileManager::rowText(const File* file) const {
    const std::string name = file->getName();
    const std::string permissions = parsePermissions(file->getPermissions());
    const std::string stored = fileSizeToStr(file->getSize());
    if (file->isCompressed()) {
        const std::string real = fileSizeToStr(file->getRealSize());
        return formatRow("%-40s%-25s%s/%s", name.c_str(), permissions.c_str(), stored.c_str(), real.c_str());
    }
    return formatRow("%-40s%-25s%s", name.c_str(), permissions.c_str(), stored.c_str());
}

std::string FileManager::parsePermissions(int permissions) const {
    const std::int8_t digits[3] = {static_cast<std::int8_t>((permissions % 1000) / 100),
                                   static_cast<std::int8_t>((permissions % 100) / 10),
                                   static_cast<std::int8_t>(permissions % 10)};
    char marks[9];
    for (int i = 0; i < 3; ++i) {
        marks[3 * i] = (digits[i] & 4) != 0 ? 'r' : '-';
        marks[3 * i + 1] = (digits[i] & 2) != 0 ? 'w' : '-';
        marks[3 * i + 2] = (digits[i] & 1) != 0 ? 'x' : '-';
    }
    // The longest text, for -2147483648, takes 26 of the 32 bytes.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%c%c%c %c%c%c %c%c%c (%03d)", marks[0], marks[1], marks[2], marks[3],
                  marks[4], marks[5], marks[6], marks[7], marks[8], permissions);
    return buffer;
}

void FileManager::placeContextMenu(int x, int y) { contextMenu->setPosition(Vec2(x, y) - getPosition()); }

void FileManager::showContextMenu() {
    const bool readOnly = onReadOnlyDisk(folder);
    if (selected == nullptr && (!clipboard.valid || readOnly)) {
        return;
    }
    contextMenu->removeChildren(true);
    Engine::setInputRoot(contextMenu);
    addChild(contextMenu);

    int width = 0;
    int height = 0;
    auto menuBackground = new Rectangle(0, 0, MENU_BACKGROUND);
    contextMenu->addChild(menuBackground);
    menuBackground->ignoreEventPosition(true);
    // False: a click that reaches the open menu through the whole scene goes on beneath it.
    menuBackground->setOnClickFunc([this](int, int, bool) {
        hideContextMenu();
        return false;
    });

    if (readOnly) {
        if (selected != nullptr) {
            addMenuItem("Kopírovat soubor", width, height, [this] { copySelected(); });
        }
    } else {
        if (selected != nullptr) {
            addMenuItem("Vyjmout soubor", width, height, [this] { cutSelected(); });
        }
        if (clipboard.valid) {
            addMenuItem("Vložit soubor", width, height, [this] { pasteClipboard(); });
        }
        if (selected != nullptr) {
            addMenuItem("Smazat soubor", width, height, [this] { deleteSelected(); });
        }
    }
    menuBackground->setWidth(width);
    menuBackground->setHeight(height);
}

void FileManager::addMenuItem(const std::string& label, int& width, int& height, std::function<void()> action) {
    auto item = new Text(label, 1.0, PLAIN, 0);
    item->setPosition(Vec2(0, height));
    width = std::max(width, item->getWidth());
    height += item->getHeight();
    contextMenu->addChild(item);
    item->setOnClickFunc([this, action](int, int, bool) {
        action();
        hideContextMenu();
        return true;
    });
}

void FileManager::hideContextMenu() {
    Engine::setInputRoot(nullptr);
    removeChild(contextMenu);
    selected = nullptr;
}

void FileManager::copySelected() {
    if (selected == nullptr || selected->getFolder() == nullptr) {
        return;
    }
    clipboard = getFilePath(selected);
    copy = true;
}

void FileManager::cutSelected() {
    if (selected == nullptr || selected->getFolder() == nullptr) {
        return;
    }
    clipboard = getFilePath(selected);
    copy = false;
    display(folder);
}

void FileManager::pasteClipboard() {
    Folder* target = folder;
    if (!clipboard.valid || target == nullptr) {
        return;
    }
    File* source = getFileFromPath(clipboard);
    if (source == nullptr) {
        return;
    }
    if (copy) {
        File* duplicate = new File(*source);
        if (!target->addFile(duplicate)) {
            delete duplicate;
            return;
        }
        clipboard = FilePath();
        // A copy that filled the disk was taken out again at once, and nobody holds it.
        if (duplicate->getFolder() == nullptr) {
            delete duplicate;
        }
        return;
    }
    Folder* origin = source->getFolder();
    if (!origin->removeFile(source->getName())) {
        return;
    }
    if (target->addFile(source)) {
        clipboard = FilePath();
    } else {
        origin->addFile(source);
    }
    // Likewise a moved file that filled the disk: it lies nowhere now.
    if (source->getFolder() == nullptr) {
        delete source;
    }
}

void FileManager::deleteSelected() {
    // The removal below drops `selected` through diskChanged, so the file is held here.
    File* file = selected;
    if (file == nullptr || file->getFolder() == nullptr) {
        return;
    }
    if (clipboard.valid && getFileFromPath(clipboard) == file) {
        clipboard = FilePath();
    }
    if (file->getFolder()->removeFile(file->getName())) {
        delete file;
    }
    selected = nullptr;
}

void FileManager::diskChanged(const DiskChange& change) {
    switch (change.type) {
    case DiskChange::FILE_REMOVED:
        if (change.file == nullptr) {
            break;
        }
        if (change.file == selected) {
            selected = nullptr;
        }
        if (std::find(rowFiles.begin(), rowFiles.end(), change.file) != rowFiles.end()) {
            retireRows();
        }
        break;
    case DiskChange::FOLDER_REMOVED:
        if (selected != nullptr && liesIn(selected->getFolder(), change.folder)) {
            selected = nullptr;
        }
        if (liesIn(folder, change.folder)) {
            clearView();
        }
        break;
    default:
        break;
    }
}
