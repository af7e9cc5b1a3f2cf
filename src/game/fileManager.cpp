/*
 * Builds and runs the file panel. display empties the old rows, puts the folder's name on top,
 * shades the background for a read-only disk and adds one icon-and-text row per file, from the
 * scroll position down until the background is full. Each row's click callback captures the
 * current row generation; retireRows bumps that number, so rows of an earlier build, or rows whose
 * file has left, swallow clicks instead of using a file that may be freed. The context menu works
 * on the selected file and a one-file clipboard that stores a path, which is resolved again at
 * paste time. diskChanged has to see each removal before the file or folder is destroyed, so that
 * selected, folder and the live rows never point at freed objects.
 */
#include "fileManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "callback.h"
#include "color.h"
#include "disk.h"
#include "file.h"
#include "folder.h"
#include "image.h"
#include "panelParts.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"
#include "vec2.h"

namespace {

const Color& PLAIN = palette::WHITE;
const Color& ON_CLIPBOARD = palette::CLIPBOARD_GREY;
const Color& DISCOVERED = palette::SOFT_RED;

// A value outside the four enumerators, for example one made by a cast, falls through to the plain
// text icon after the switch.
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

// vsnprintf returns the length the whole text needs. At 128 or more, the string is sized to needed
// + 1 for the terminator, printed again, then cut back to needed: a 150-byte row gives a 151-byte
// buffer and a 150-byte string. A negative result gives an empty string.
std::string formatRow(const char* pattern, ...) {
    char buffer[128];
    va_list args;
    va_start(args, pattern);
    va_list again;
    // A va_list can be consumed only once, so this copy is kept for the second, larger pass.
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

// Grey for the clipboard's file, whatever the mode; red for an infection a scan found.
const Color& rowColor(const File* file, const File* onClipboard) {
    const VirusState& infection = file->getVirusState();
    // The clipboard test comes first, so a discovered infected file that sits on the clipboard is
    // shown grey, not red.
    if (file == onClipboard) {
        return ON_CLIPBOARD;
    }
    if (infection.virus != nullptr && infection.discovered) {
        return DISCOVERED;
    }
    return PLAIN;
}

}  // namespace

// The background gets the right-click opener and the wheel handler. Scrolling goes through
// scrolledTop and then rebuilds the current folder, which does nothing while no folder is shown,
// because display returns on null. The menu group is only created here, not added as a child.
FileManager::FileManager(int width, int height) : Group("") {
    const auto openMenu = [this](int x, int y) {
        showContextMenu();
        placeContextMenu(x, y);
    };
    const auto scroll = [this](int amount) {
        topFilePos = scrolledTop(topFilePos, amount);
        display(folder);
    };
    background = panelParts::addBackground(*this, width, height, openMenu, scroll);
    fileGroup = new Group("");
    addChild(fileGroup);
    contextMenu = new Group("");
}

// The rows and the menu items are removed before the three groups they belong to are destroyed.
FileManager::~FileManager() {
    clearView();
    contextMenu->removeChildren(true);
    destroyChild(fileGroup);
    destroyChild(background);
    destroyChild(contextMenu);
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

// Every callback captured with the old number now returns early, and with rowFiles empty,
// diskChanged no longer reacts to those files. The 32-bit counter wraps after 2^32 builds.
void FileManager::retireRows() {
    rowGeneration += 1;
    rowFiles.clear();
}

// topFilePos is not reset, so a newly shown folder opens at the old scroll position; null leaves
// the current view as it is.
void FileManager::display(Folder* shown) {
    if (shown == nullptr) {
        return;
    }
    clearView();
    folder = shown;

    const Text* header = addHeader();
    panelParts::shadeBackground(*background, folder->onReadOnlyDisk());
    if (topFilePos != 0) {
        panelParts::addScrollMark(*fileGroup, *background, panelParts::ScrollMark::UP);
    }
    // The rows begin just below the header text.
    addRows(header->getHeight());
}

const Text* FileManager::addHeader() {
    std::string title = folder->getName();
    if (folder->isCompressed()) {
        title += " (komprimovaná složka)";
    }
    auto header = new Text(title, 1.0, PLAIN, 0);
    fileGroup->addChild(header);
    return header;
}

void FileManager::addRows(double y) {
    // The clipboard path is resolved once per build; a path whose file no longer exists gives
    // null, and then no row is grey.
    const File* onClipboard = clipboard.valid ? getFileFromPath(clipboard) : nullptr;
    std::int32_t index = 0;
    for (File* file : folder->getFiles()) {
        // index counts every file, skipped ones included, so with topFilePos 3 the fourth file
        // becomes the first row.
        if (index++ < topFilePos) {
            continue;
        }
        const int rowHeight = addRow(file, rowColor(file, onClipboard), y);
        // The test looks at where the next row would start. With a 20-high header, 32-high rows
        // and a 300-high background, the row at 244 moves y to 276, which is above 300 - 32 = 268,
        // so the down mark is added and the loop stops after eight rows.
        if (y > background->getHeight() - rowHeight) {
            panelParts::addScrollMark(*fileGroup, *background, panelParts::ScrollMark::DOWN);
            break;
        }
    }
}

int FileManager::addRow(File* file, const Color& color, double& y) {
    auto icon = new Image(iconFor(file->getType()), 0, 0);
    icon->setPosition(Vec2(10, y));
    fileGroup->addChild(icon);

    auto text = new Text(rowText(file), 1.0, color, 0);
    // The text starts at twice the icon's width, which leaves a gap after the icon drawn at x 10.
    text->setPosition(Vec2(2 * icon->getWidth(), y + 5));
    fileGroup->addChild(text);
    rowFiles.push_back(file);
    // Rows of earlier builds were retired by clearView; only those of this build may act.
    const std::uint32_t generation = rowGeneration;
    // The lambda keeps a raw file pointer; only the generation test in rowClicked keeps a stale
    // one from being used.
    text->setOnClickFunc([this, file, generation](int x, int clickY, bool right) {
        return rowClicked(file, generation, x, clickY, right);
    });

    y += icon->getHeight();
    return icon->getHeight();
}

bool FileManager::rowClicked(File* file, std::uint32_t generation, int x, int y, bool right) {
    if (generation != rowGeneration) {
        // The file may be gone since the row was built: the click is swallowed.
        return true;
    }
    // The selection is set before the menu opens, so showContextMenu offers the file items for
    // this row.
    selected = file;
    if (right) {
        showContextMenu();
        placeContextMenu(x, y);
    } else {
        callReplaceable(onClickFunc, file);
    }
    return true;
}

// The name is padded to 40 columns and the permissions to 25. A compressed file shows its stored
// size and its real size separated by a slash.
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
    // Only the last three decimal digits are read, each tested for bits 4, 2 and 1: 755 gives "rwx
    // r-x r-x (755)", 44 gives "--- r-- r-- (044)", and a digit 9 gives "--x".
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

// The menu is placed relative to the panel, so the panel's combined position is subtracted from
// the window point.
void FileManager::placeContextMenu(int x, int y) { contextMenu->setPosition(Vec2(x, y) - getCombinedPosition()); }

void FileManager::showContextMenu() {
    const bool readOnly = folder != nullptr && folder->onReadOnlyDisk();
    // Nothing opens when no file is selected and there is nothing to paste, meaning the clipboard
    // is empty or the disk is read-only, where paste is not offered.
    if (selected == nullptr && (!clipboard.valid || readOnly)) {
        return;
    }
    // False: a click that reaches the open menu through the whole scene goes on beneath it.
    Rectangle* menuBackground = panelParts::openMenu(*this, *contextMenu, [this] { hideContextMenu(); }, false);

    int width = 0;
    int height = 0;
    // Every item acts, then closes the menu.
    const auto addItem = [this, &width, &height](const char* label, void (FileManager::*act)()) {
        const auto actThenClose = [this, act] {
            (this->*act)();
            hideContextMenu();
        };
        panelParts::addMenuItem(*contextMenu, label, actThenClose, width, height);
    };
    // A read-only disk offers only copy; a writable one offers cut, paste and delete, each only
    // when it has something to act on.
    if (readOnly) {
        if (selected != nullptr) {
            addItem("Kopírovat soubor", &FileManager::copySelected);
        }
    } else {
        if (selected != nullptr) {
            addItem("Vyjmout soubor", &FileManager::cutSelected);
        }
        if (clipboard.valid) {
            addItem("Vložit soubor", &FileManager::pasteClipboard);
        }
        if (selected != nullptr) {
            addItem("Smazat soubor", &FileManager::deleteSelected);
        }
    }
    // The background is sized after all items are added, from the width and height they
    // accumulated.
    menuBackground->setWidth(width);
    menuBackground->setHeight(height);
}

void FileManager::hideContextMenu() {
    panelParts::closeMenu(*this, *contextMenu);
    // Dropping the selection means a right-click on the background can offer only paste
    // afterwards.
    selected = nullptr;
}

void FileManager::copySelected() {
    if (selected == nullptr || selected->getFolder() == nullptr) {
        return;
    }
    // A path, not the pointer, is stored, so a file deleted in the meantime resolves to null at
    // paste. No rebuild happens here, so a copied file turns grey only at the next display, while
    // cut rebuilds at once.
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
    // The path is resolved again here, so a source that has vanished makes paste do nothing.
    File* source = getFileFromPath(clipboard);
    if (source == nullptr) {
        return;
    }
    if (copy) {
        pasteCopyOf(source, target);
    } else {
        pasteMoving(source, target);
    }
}

void FileManager::pasteCopyOf(File* source, Folder* target) {
    // The copy is made before the target is checked, so a refused paste has to free it again.
    File* duplicate = new File(*source);
    const FileAddition outcome = addFileTo(target, duplicate);
    // Added or taken out empties the clipboard; a refusal keeps it, so the paste can be tried
    // again elsewhere.
    if (outcome != FileAddition::REFUSED) {
        clipboard = FilePath();
    }
    // Refused, or taken out again because it filled the disk: nobody else holds the copy.
    if (outcome != FileAddition::ADDED) {
        delete duplicate;
    }
}

void FileManager::pasteMoving(File* source, Folder* target) {
    // A file that stayed or went back where it came from keeps its address on the clipboard.
    if (moveFileTo(target, source)) {
        clipboard = FilePath();
    }
}

void FileManager::deleteSelected() {
    // The removal below drops `selected` through diskChanged, so the file is held here.
    File* file = selected;
    if (file == nullptr || file->getFolder() == nullptr) {
        return;
    }
    // The clipboard is cleared first, so a later file of the same name at that path is not taken
    // for the deleted one.
    if (clipboard.valid && getFileFromPath(clipboard) == file) {
        clipboard = FilePath();
    }
    // removeFile fails on a read-only disk; the file then stays where it is and is not freed.
    if (file->getFolder()->removeFile(file->getName())) {
        delete file;
    }
    selected = nullptr;
}

void FileManager::diskChanged(const DiskChange& change) {
    switch (change.type) {
    case DiskChange::FILE_REMOVED:
        // The view is not rebuilt here: rows retired by a removal stay visible but do nothing
        // until the next display, and an added file shows up only then.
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
        // liesIn is given both pointers before anything is freed, so a selection or a shown folder
        // anywhere under the removed folder is dropped.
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
