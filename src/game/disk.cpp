#include "disk.h"

#include <ctime>
#include <utility>

#include "callback.h"

namespace {

// Runs its action when it goes out of scope, however the scope is left.
template <typename Action>
class OnExit {
public:
    explicit OnExit(Action action) : action(std::move(action)) {}
    ~OnExit() { action(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Action action;
};

// The local time to the second, so that no two backups share a name unless made within one
// second; those made within one second are numbered "_2", "_3", ... on the target.
std::string uniqueBackupName(const Disk& to, const std::tm& localTime) {
    char stamp[64];
    if (std::strftime(stamp, sizeof(stamp), "zaloha_%d-%m-%y_%H-%M-%S", &localTime) == 0) {
        stamp[0] = '\0';
    }
    std::string name = stamp;
    for (int n = 2; to.getRootFolder()->getFolder(name) != nullptr; ++n) {
        name = std::string(stamp) + "_" + std::to_string(n);
    }
    return name;
}

}  // namespace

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
    callReplaceable(onChangeFunc, change);
}

bool Disk::backup(Disk* to) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return backup(to, local);
}

bool Disk::backup(Disk* to, const std::tm& localTime) {
    Folder* backupFolder = makeBackupFolder(uniqueBackupName(*to, localTime));
    const std::int64_t size = backupFolder->getSize();
    if (size > to->capacity || !to->takeBackup(backupFolder, size)) {
        delete backupFolder;
        return false;
    }
    DiskChange change(DiskChange::FOLDER_MODIFIED, backupFolder, nullptr);
    onChange(change);
    return true;
}

Folder* Disk::makeBackupFolder(const std::string& name) const {
    auto* backupFolder = new Folder(name);
    backupFolder->addFolder(new Folder(*rootFolder));
    backupFolder->setCompressed(true);
    backupFolder->setCollapsed(true);
    return backupFolder;
}

bool Disk::takeBackup(Folder* backupFolder, std::int64_t size) {
    // A backup disk is read-only to everything but its backups.
    const OnExit restoreMark([this, wasReadOnly = readOnly] { readOnly = wasReadOnly; });
    readOnly = false;
    if (!pruneFor(size) || !rootFolder->addFolder(backupFolder)) {
        return false;
    }
    deactivateViruses(backupFolder);
    return true;
}

bool Disk::pruneFor(std::int64_t size) {
    while (size > capacity - rootFolder->getSize()) {
        // Files lying directly in the root cannot be pruned: once its folders are gone the
        // backup simply does not fit.
        if (rootFolder->getFolders().empty()) {
            return false;
        }
        Folder* lowest = *rootFolder->getFolders().begin();
        if (!rootFolder->removeFolder(lowest->getName())) {
            return false;
        }
        delete lowest;
    }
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
