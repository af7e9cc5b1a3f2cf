#include "folderManager.h"

#include "callback.h"
#include "disk.h"
#include "folder.h"
#include "image.h"
#include "inputDialog.h"
#include "panelParts.h"
#include "rectangle.h"
#include "text.h"
#include "utils.h"

namespace {
const Color& WHITE = palette::WHITE;
const Color& RED = palette::RED;
// Above this share of the disk the usage line turns red.
constexpr std::int32_t WARNING_PERCENT = 90;
// The one folder that must stay, whatever its flags say.
const char* const DOWNLOADS = "Stažené";

// A name the parent refuses (a clash, a read-only disk) leaves the new folder unwanted.
void createSubfolder(Folder* parent, const std::string& name) {
    auto* created = new Folder(name);
    if (!parent->addFolder(created)) {
        delete created;
    }
}

// A refused name leaves the folder as it was.
void renameFolder(Folder* folder, const std::string& name) { folder->setName(name); }
}  // namespace

FolderManager::FolderManager(int width, int height)
    : Group(""), contextMenu(nullptr), folderGroup(nullptr), background(nullptr), diskState(nullptr) {
    const auto scroll = [this](int amount) {
        topFolderPos = scrolledTop(topFolderPos, amount);
        display(rootFolder);
    };
    background = panelParts::addBackground(*this, width, height, [this](int x, int y) { openContextMenuAt(x, y); },
                                           scroll);
    folderGroup = new Group("");
    addChild(folderGroup);

    diskState = new Text("Zaplnění disku: 0%", 1.0, WHITE, 0);
    addChild(diskState);
    diskState->setPosition(Vec2(10, height - diskState->getHeight()));

    contextMenu = new Group("");
}

FolderManager::~FolderManager() {
    contextMenu->removeChildren(true);
    destroyChild(contextMenu);
    folderGroup->removeChildren(true);
    destroyChild(folderGroup);
    destroyChild(background);
    destroyChild(diskState);
    // What is left is a name box still open.
    removeChildren(true);
}

void FolderManager::display(Folder* folder) {
    if (folder != rootFolder) {
        selected = nullptr;
    }
    rootFolder = folder;
    prepareDisplay = true;
}

void FolderManager::setOnClickFunc(ClickFunc f) { onClickFunc = std::move(f); }

void FolderManager::update() {
    // A disabled panel still rebuilds, so it shows the current tree when it is enabled again.
    if (prepareDisplay) {
        doDisplay();
    }
    Group::update();
}

void FolderManager::doDisplay() {
    prepareDisplay = false;
    folderGroup->removeChildren(true);
    if (rootFolder == nullptr) {
        return;
    }
    FolderListing listing;
    rootFolder->getAllFoldersRecursively(listing, false, 0);

    panelParts::shadeBackground(*background, rootFolder->onReadOnlyDisk());
    if (topFolderPos != 0) {
        panelParts::addScrollMark(*folderGroup, *background, panelParts::ScrollMark::UP);
    }
    addRows(listing);
    const Disk* disk = rootFolder->getDisk();
    if (disk != nullptr) {
        writeUsage(*disk);
    }
}

void FolderManager::addRows(const FolderListing& listing) {
    int y = 0;
    std::int32_t index = 0;
    for (const auto& [folder, depth] : listing) {
        if (index++ < topFolderPos) {
            continue;
        }
        const int iconHeight = addRow(folder, depth, y);
        if (background->getHeight() - iconHeight - diskState->getHeight() < y) {
            panelParts::addScrollMark(*folderGroup, *background, panelParts::ScrollMark::DOWN);
            break;
        }
    }
}

void FolderManager::writeUsage(const Disk& disk) {
    const std::int64_t used = rootFolder->getSize();
    const std::int64_t capacity = disk.getCapacity();
    const auto percent = static_cast<std::int32_t>(used * 100 / capacity);
    diskState->setText("Zaplnění disku: " + fileSizeToStr(used) + " z " + fileSizeToStr(capacity) + " (" +
                       std::to_string(percent) + "%)");
    diskState->setColor(percent <= WARNING_PERCENT ? WHITE : RED);
}

int FolderManager::addRow(Folder* folder, int depth, int& y) {
    auto* icon = new Image(folder->isCollapsed() ? "res/folder.png" : "res/folderOpen.png", 0, 0);
    const Vec2 iconPos(static_cast<double>(icon->getWidth()) * depth, y);
    icon->setPosition(iconPos);
    // The click goes on to the background, as the toggle is not meant to end it.
    icon->setOnClickFunc([this, folder](int, int, bool) {
        folder->setCollapsed(!folder->isCollapsed());
        display(rootFolder);
        return false;
    });
    folderGroup->addChild(icon);

    if (folder->isCompressed()) {
        auto* zip = new Image("res/zip.png", 0, 0);
        zip->setPosition(iconPos);
        folderGroup->addChild(zip);
    }

    auto* label = new Text(folder->getName(), 1.0, WHITE, 0);
    label->setPosition(Vec2(static_cast<double>(icon->getWidth()) * (depth + 1), y));
    label->setOnClickFunc([this, folder](int x, int clickY, bool right) {
        selected = folder;
        if (right) {
            openContextMenuAt(x, clickY);
        } else {
            callReplaceable(onClickFunc, folder);
        }
        return true;
    });
    folderGroup->addChild(label);

    y += icon->getHeight();
    return icon->getHeight();
}

void FolderManager::openContextMenuAt(int x, int y) {
    showContextMenu();
    contextMenu->setPosition(Vec2(x, y) - getCombinedPosition());
}

void FolderManager::showContextMenu() {
    if (rootFolder == nullptr || selected == nullptr) {
        return;
    }
    if (rootFolder->onReadOnlyDisk()) {
        return;
    }
    // Takes every click that misses the items, so nothing beneath the menu sees it.
    Rectangle* menuBackground = panelParts::openMenu(*this, *contextMenu, [this] { hideContextMenu(); }, true);

    int width = 0;
    int height = 0;
    // Each action closes the menu itself: the create and rename items keep the selection for the name box.
    panelParts::addMenuItem(*contextMenu, "Vytvořit složku", [this] { askForName(createSubfolder); }, width, height);
    if (selected->getFlag(Folder::CAN_BE_RENAMED) != 0) {
        panelParts::addMenuItem(*contextMenu, "Přejmenovat složku", [this] { askForName(renameFolder); }, width,
                                height);
    }
    if (selected->getFlag(Folder::CAN_BE_COMPRESSED) != 0) {
        panelParts::addMenuItem(*contextMenu, selected->isCompressed() ? "Dekomprimovat složku" : "Komprimovat složku",
                                [this] { toggleCompression(); }, width, height);
    }
    if (selected->getFlag(Folder::CAN_BE_REMOVED) != 0) {
        panelParts::addMenuItem(*contextMenu, "Smazat složku", [this] { deleteSelected(); }, width, height);
    }
    menuBackground->setWidth(width);
    menuBackground->setHeight(height);
}

void FolderManager::askForName(const std::function<void(Folder*, const std::string&)>& act) {
    panelParts::closeMenu(*this, *contextMenu);
    if (selected == nullptr) {
        return;
    }
    auto* box = new InputDialog();
    // A second Return in the same frame finds no selection, and handing the box over twice is harmless.
    box->setDoneFunc([this, box, act](const std::string& name) {
        if (selected != nullptr) {
            act(selected, name);
        }
        selected = nullptr;
        destroyChild(box);
    });
    addChild(box);
}

void FolderManager::toggleCompression() {
    if (selected != nullptr) {
        selected->setCompressed(!selected->isCompressed());
    }
    hideContextMenu();
}

void FolderManager::deleteSelected() {
    Folder* doomed = selected;
    if (doomed != nullptr && doomed->getParent() != nullptr && doomed->getName() != DOWNLOADS &&
        doomed->getParent()->removeFolder(doomed->getName())) {
        // The rows go before the folder does, whether or not the owner passes the removal on.
        diskChanged(DiskChange(DiskChange::FOLDER_REMOVED, doomed, nullptr));
        delete doomed;
    }
    hideContextMenu();
}

void FolderManager::hideContextMenu() {
    panelParts::closeMenu(*this, *contextMenu);
    selected = nullptr;
}

void FolderManager::diskChanged(const DiskChange& change) {
    if (change.type != DiskChange::FOLDER_REMOVED) {
        return;
    }
    const Folder* removed = change.folder;
    if (liesIn(selected, removed)) {
        selected = nullptr;
    }
    if (liesIn(rootFolder, removed)) {
        rootFolder = nullptr;
    }
    // The rows may lead into the removed subtree: out with them at once, so no later event
    // of this pass reaches them, and build them again at the next update.
    folderGroup->removeChildren(true);
    prepareDisplay = true;
}
