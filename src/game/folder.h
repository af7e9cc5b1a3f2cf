#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file.h"

class Disk;
class Folder;

// The order of a folder's subfolders: names byte by byte with only the ASCII letters folded
// to lower case, so "Fotky" and "fotky" are one name while "Šárka" and "šárka" are two.
struct FolderComparator {
    using is_transparent = void;
    bool operator()(const Folder* a, const Folder* b) const;
    bool operator()(const Folder* a, const std::string& b) const;
    bool operator()(const std::string& a, const Folder* b) const;
    static bool less(const std::string& a, const std::string& b);
};

using FileSet = std::set<File*, FileComparator>;
using FolderSet = std::set<Folder*, FolderComparator>;
// A folder with its depth below the folder the listing started from.
using FolderListing = std::vector<std::pair<Folder*, int>>;

// A simulated folder. It owns its files and subfolders; every change of a folder that lies on
// a disk, but for its collapsing and its flags, is reported to that disk at once. Refused
// operations change and report nothing.
class Folder {
public:
    static constexpr int CAN_BE_COMPRESSED = 1;
    static constexpr int CAN_BE_RENAMED = 2;
    static constexpr int CAN_BE_REMOVED = 4;
    static constexpr int ALL_FLAGS = 7;

    // A free-standing, empty folder with all flags.
    explicit Folder(const std::string& name);
    // The deep copy a backup makes: files and subfolders copied, all flags, no parent, and
    // still naming the source's disk until it is added somewhere.
    Folder(const Folder& source);
    Folder& operator=(const Folder&) = delete;
    // Deletes the whole subtree without reporting.
    ~Folder();

    // Refused without CAN_BE_RENAMED or when a sibling already has the name (ASCII case ignored).
    void setName(const std::string& newName);
    std::string getName() const { return name; }
    // False when the disk is read-only or a file of exactly that name is here. A full disk
    // still gives true, with the file taken out again.
    bool addFile(File* file);
    File* getFile(const std::string& fileName) const;
    // Only detaches: the caller owns the file afterwards. False on a read-only disk or an unknown name.
    bool removeFile(const std::string& fileName);
    // False on a read-only disk or a name clash; the child then stays the caller's.
    bool addFolder(Folder* child);
    Folder* getFolder(const std::string& folderName) const;
    // Only detaches: the caller owns the folder, which keeps naming its old parent and disk.
    bool removeFolder(const std::string& folderName);
    // Applies to the subtree, skipping subfolders without CAN_BE_COMPRESSED; nothing without
    // the flag or on a read-only disk.
    void setCompressed(bool c);
    void setCollapsed(bool c) { collapsed = c; }
    void unsetFlag(int f) { flags &= ~f; }
    int getFlag(int f) const { return flags & f; }
    // Appends this folder at depth idx, then its subfolders in pre-order (those of collapsed
    // folders only when withCollapsed).
    void getAllFoldersRecursively(FolderListing& folds, bool withCollapsed, int idx);
    // Appends this folder's files, then those of every subfolder, depth first.
    void getAllFilesRecursively(std::vector<File*>& fls) const;
    // The stored sizes of every file of the subtree.
    std::int64_t getSize() const;
    // Sets the disk of this folder and of every folder below it.
    void setDisk(Disk* d);
    bool isCollapsed() const { return collapsed; }
    bool isCompressed() const { return compressed; }
    Folder* getParent() const { return parent; }
    Disk* getDisk() const { return disk; }
    const FileSet& getFiles() const { return files; }
    const FolderSet& getFolders() const { return folders; }
    // Whether the folder lies on a disk marked read-only; false in a free-standing tree.
    bool onReadOnlyDisk() const;

private:
    friend struct FolderComparator;

    std::string name;
    bool compressed = false;
    bool collapsed = false;
    int flags = ALL_FLAGS;
    FileSet files;
    FolderSet folders;
    Folder* parent = nullptr;  // not owned
    Disk* disk = nullptr;      // not owned
};

// What came of handing a file to Folder::addFile, which decides who owns the file afterwards.
enum class FileAddition {
    REFUSED,    // the folder did not take it (a name clash, a read-only disk): still the caller's
    ADDED,      // it lies in a folder, which owns it
    TAKEN_OUT,  // it filled the disk, which took it out again: the caller's, in no folder
};

// Folder::addFile, telling the three outcomes apart.
FileAddition addFileTo(Folder* folder, File* file);
// Takes the file (which lies in a folder) out of its folder and adds it to target, putting it
// back where it was when target refuses it; a file that ends in no folder, having filled a disk
// or been refused back, is deleted. True when target took it; false when it did not.
bool moveFileTo(Folder* target, File* file);
