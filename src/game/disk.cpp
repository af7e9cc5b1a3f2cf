#include "disk.h"

#include <ctime>
#include <utility>

DiskChange::DiskChange(Type type, Folder* folder, File* file) : type(type), folder(folder), file(file) {
    if (type == FILE_REMOVED && file != nullptr) {
        removedFileName = file->getName();
        removedFileData = file->getData();
    }
}

Disk::Disk(std::int64_t capacity, const std::string& folderName, bool readOnly)
    : capacity(capacity), readOnly(readOnly), rootFolder(new Folder(folderName)) {
    rootFolder->setDisk(this);
    rootFolder->unsetFlag(Folder::ALL_FLAGS);
}

Disk::~Disk() { delete rootFolder; }

void Disk::setOnChange(ChangeFunc func) { onChangeFunc = std::move(func); }

void Disk::onChange(DiskChange& change) {
    if (change.type == DiskChange::FILE_ADDED && change.file != nullptr && change.folder != nullptr &&
        rootFolder->getSize() >= capacity) {
        // The removal is reported from inside this call, so the listener hears it before the addition.
        change.folder->removeFile(change.file->getName());
        change.fullDisk = true;
    }
    if (onChangeFunc) {
        onChangeFunc(change);
    }
}

bool Disk::backup(Disk* to) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return backup(to, local);
}

bool Disk::backup(Disk* to, const std::tm& localTime) {
    char stamp[64];
    if (std::strftime(stamp, sizeof(stamp), "zaloha_%d-%m-%y_%H-%M-%S", &localTime) == 0) {
        stamp[0] = '\0';
    }
    // Backups made within one second would share the stamp; the later ones are numbered.
    std::string backupName = stamp;
    for (int n = 2; to->rootFolder->getFolder(backupName) != nullptr; ++n) {
        backupName = std::string(stamp) + "_" + std::to_string(n);
    }

    Folder* backupFolder = new Folder(backupName);
    backupFolder->addFolder(new Folder(*rootFolder));
    backupFolder->setCompressed(true);
    backupFolder->setCollapsed(true);
    const std::int64_t size = backupFolder->getSize();
    if (size > to->capacity) {
        delete backupFolder;
        return false;
    }

    const bool targetReadOnly = to->readOnly;
    to->readOnly = false;
    Folder* targetRoot = to->rootFolder;
    while (size > to->capacity - targetRoot->getSize()) {
        // Files lying directly in the target's root cannot be pruned: once its folders are
        // gone the backup simply does not fit.
        if (targetRoot->getFolders().empty()) {
            to->readOnly = targetReadOnly;
            delete backupFolder;
            return false;
        }
        Folder* oldest = *targetRoot->getFolders().begin();
        if (!targetRoot->removeFolder(oldest->getName())) {
            to->readOnly = targetReadOnly;
            delete backupFolder;
            return false;
        }
        delete oldest;
    }
    if (!targetRoot->addFolder(backupFolder)) {
        to->readOnly = targetReadOnly;
        delete backupFolder;
        return false;
    }
    deactivateViruses(backupFolder);
    to->readOnly = targetReadOnly;

    DiskChange change(DiskChange::FOLDER_MODIFIED, backupFolder, nullptr);
    onChange(change);
    return true;
}

void Disk::deactivateViruses(Folder* folder) {
    for (File* file : folder->getFiles()) {
        VirusState& state = file->getVirusState();
        if (state.active && state.virus != nullptr) {
            state.virus->fileDeactivated();
            state.active = false;
        }
    }
    for (Folder* sub : folder->getFolders()) {
        deactivateViruses(sub);
    }
}
