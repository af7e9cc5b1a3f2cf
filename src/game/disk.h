#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "folder.h"

// The record of one change on a disk, handed to the disk's listener by value. Its folder and file
// pointers hold only while the record is being delivered, until the listener returns: whoever
// removed a file or folder may delete it right after. What outlives that is removedFileName and
// removedFileData, taken when the record is made.
struct DiskChange {
    enum Type {
        FOLDER_ADDED = 0,
        FOLDER_REMOVED = 1,
        FOLDER_MODIFIED = 2,
        FILE_ADDED = 3,
        FILE_REMOVED = 4,
        FILE_MODIFIED = 5
    };

    // For FILE_REMOVED the file's name and data are taken now, so that they outlive the file.
    DiskChange(Type type, Folder* folder, File* file);

    Type type;
    // The added or removed folder itself; for file changes the folder that gained, lost or holds the file.
    Folder* folder;
    File* file;  // null for folder changes
    std::string removedFileName;
    std::int32_t removedFileData = 0;
    bool fullDisk = false;
};

// A simulated disk: a capacity, a read-only mark and a root folder that names the disk.
class Disk {
public:
    using ChangeFunc = std::function<void(DiskChange)>;

    // The root folder can be neither compressed, renamed nor removed.
    Disk(std::int64_t capacity, const std::string& folderName, bool readOnly);
    // Deletes the whole tree without reporting.
    ~Disk();
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    std::int64_t getCapacity() const { return capacity; }
    bool isReadOnly() const { return readOnly; }
    Folder* getRootFolder() const { return rootFolder; }
    // Replaces the one listener.
    void setOnChange(ChangeFunc func);
    // Called by folders and files for every change here, and by backup for the folder it made on
    // the target: applies the full-disk rule (a filling file addition is taken out again and
    // reported first), then delivers the change.
    void onChange(DiskChange& change);
    // Copies this disk, compressed, into a new folder on `to` named after the local time,
    // pruning the lowest-named folders there until it fits. A name already taken there gets
    // "_2", "_3", ... appended. False when the copy cannot fit.
    bool backup(Disk* to);
    // The same, named after the given local time instead of the clock's.
    bool backup(Disk* to, const std::tm& localTime);

private:
    // A new collapsed folder of that name holding the compressed copy of this disk's tree.
    Folder* makeBackupFolder(const std::string& name) const;
    // On the target disk: prunes until size bytes fit, then adds the backup folder, whatever the
    // read-only mark says. False, with the folder still the caller's, when it cannot be added.
    bool takeBackup(Folder* backupFolder, std::int64_t size);
    // Deletes the lowest-named folders of the root until size more bytes fit; false when the
    // folders run out first or the root keeps one.
    bool pruneFor(std::int64_t size);
    // Backup copies no longer count as active files of their viruses.
    void deactivateViruses(Folder* folder);

    std::int64_t capacity;
    bool readOnly;
    Folder* rootFolder;  // owned
    ChangeFunc onChangeFunc;
};
