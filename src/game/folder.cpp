/*
 * Keeps a tree of folders, each owning its files and subfolders in sets ordered by name, and
 * reports each add, remove, rename and compression change to the disk the tree lies on. Subfolder
 * names are compared with only ASCII case folded. A renamed folder is taken out of its parent's
 * set and put back, so the order stays right. The disk pointer and compression spread down the
 * tree, and a read-only disk blocks additions, removals and compression but not renames. Removal
 * only detaches: the caller owns and frees what it removed. addFileTo and moveFileTo report
 * whether the disk's listener took an added file out again.
 */
#include "folder.h"

#include "disk.h"

namespace {

unsigned char foldAscii(char c) {
    // Only A to Z fold; the bytes of multi-byte UTF-8 letters stay as they are.
    auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// Hands a change to the disk that `at` lies on; a free-standing tree reports nothing.
void report(const Folder* at, DiskChange::Type type, Folder* folder, File* file) {
    Disk* disk = at->getDisk();
    if (disk != nullptr) {
        DiskChange change(type, folder, file);
        disk->onChange(change);
    }
}

}  // namespace

// Bytes are compared after folding, and on a common prefix the shorter name sorts first: "Alpha"
// comes before "alphabet", "a" before "B". Names that differ only in case compare equal, so a set
// holds at most one of "Docs" and "docs".
bool FolderComparator::less(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = foldAscii(a[i]);
        unsigned char cb = foldAscii(b[i]);
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

bool FolderComparator::operator()(const Folder* a, const Folder* b) const { return less(a->name, b->name); }

bool FolderComparator::operator()(const Folder* a, const std::string& b) const { return less(a->name, b); }

bool FolderComparator::operator()(const std::string& a, const Folder* b) const { return less(a, b->name); }

Folder::Folder(const std::string& name) : name(name) {}

// The copy keeps the source's disk pointer but no parent. Files are copied with the folder's
// compression set directly, with no report, while a compressed folder's subfolder copies go
// through setCompressed.
Folder::Folder(const Folder& source)
    : name(source.name), compressed(source.compressed), collapsed(source.collapsed), disk(source.disk) {
    for (File* file : source.files) {
        File* copy = new File(*file);
        copy->setCompressed(compressed);
        copy->setFolder(this);
        files.insert(copy);
    }
    for (Folder* sub : source.folders) {
        Folder* copy = new Folder(*sub);
        if (compressed) {
            copy->setCompressed(true);
        }
        copy->parent = this;
        folders.insert(copy);
    }
}

// Frees only what the folder still holds; files and folders removed earlier belong to the caller.
// Nothing is reported.
Folder::~Folder() {
    for (Folder* sub : folders) {
        delete sub;
    }
    for (File* file : files) {
        delete file;
    }
}

bool Folder::onReadOnlyDisk() const { return disk != nullptr && disk->isReadOnly(); }

void Folder::setName(const std::string& newName) {
    if (getFlag(CAN_BE_RENAMED) == 0) {
        return;
    }
    if (parent != nullptr) {
        // The lookup ignores ASCII case: renaming to "docs" beside "Docs" is refused, but renaming
        // "Docs" to "DOCS" finds the folder itself and goes ahead.
        auto clash = parent->folders.find(newName);
        if (clash != parent->folders.end() && *clash != this) {
            return;
        }
        // The set is ordered by name, so the folder leaves it under the old name and comes
        // back under the new one. A folder already taken out of its parent stays out, and the
        // parent may since hold another folder of the old name: only this very folder moves.
        auto entry = parent->folders.find(name);
        const bool held = entry != parent->folders.end() && *entry == this;
        if (held) {
            parent->folders.erase(entry);
        }
        name = newName;
        if (held) {
            parent->folders.insert(this);
        }
    } else {
        name = newName;
    }
    // A change is reported even when the new name equals the old one.
    report(this, DiskChange::FOLDER_MODIFIED, this, nullptr);
}

bool Folder::addFile(File* file) {
    // File names are compared case-sensitively, so "a.txt" and "A.txt" can sit side by side.
    if (onReadOnlyDisk() || files.find(file->getName()) != files.end()) {
        return false;
    }
    files.insert(file);
    file->setFolder(this);
    file->setCompressed(compressed);
    // The file is in place before the report, so the listener may take it out again, which
    // addFileTo then sees as TAKEN_OUT.
    report(this, DiskChange::FILE_ADDED, this, file);
    return true;
}

File* Folder::getFile(const std::string& fileName) const {
    auto it = files.find(fileName);
    return it != files.end() ? *it : nullptr;
}

bool Folder::removeFile(const std::string& fileName) {
    if (onReadOnlyDisk()) {
        return false;
    }
    auto it = files.find(fileName);
    if (it == files.end()) {
        return false;
    }
    File* file = *it;
    files.erase(it);
    // The file is detached and uncompressed before the report, so the listener sees it in no
    // folder and with its real size.
    file->setFolder(nullptr);
    file->setCompressed(false);
    report(this, DiskChange::FILE_REMOVED, this, file);
    return true;
}

bool Folder::addFolder(Folder* child) {
    if (onReadOnlyDisk() || folders.find(child->getName()) != folders.end()) {
        return false;
    }
    folders.insert(child);
    child->parent = this;
    child->setDisk(disk);
    // Compression is only ever passed on as true, so an already compressed child keeps its
    // compression inside an uncompressed folder.
    if (compressed) {
        child->setCompressed(true);
    }
    report(this, DiskChange::FOLDER_ADDED, child, nullptr);
    return true;
}

Folder* Folder::getFolder(const std::string& folderName) const {
    auto it = folders.find(folderName);
    return it != folders.end() ? *it : nullptr;
}

bool Folder::removeFolder(const std::string& folderName) {
    if (onReadOnlyDisk()) {
        return false;
    }
    auto it = folders.find(folderName);
    if (it == folders.end()) {
        return false;
    }
    Folder* child = *it;
    // The child keeps its parent and disk pointers, and it is reported, not freed.
    folders.erase(it);
    report(this, DiskChange::FOLDER_REMOVED, child, nullptr);
    return true;
}

void Folder::setCompressed(bool c) {
    // A refusal is silent. In the recursion, a subfolder that forbids compression keeps its own
    // state, and so do the files under it.
    if (getFlag(CAN_BE_COMPRESSED) == 0 || onReadOnlyDisk()) {
        return;
    }
    compressed = c;
    for (Folder* sub : folders) {
        sub->setCompressed(c);
    }
    for (File* file : files) {
        file->setCompressed(c);
    }
    // Each folder that changes reports for itself, so compressing a tree of n folders gives n
    // reports, the deepest first.
    report(this, DiskChange::FOLDER_MODIFIED, this, nullptr);
}

void Folder::getAllFoldersRecursively(FolderListing& folds, bool withCollapsed, int idx) {
    folds.emplace_back(this, idx);
    // A collapsed folder is listed but its subtree is skipped unless withCollapsed is set; idx is
    // the depth, with 1 added per level.
    if (!withCollapsed && collapsed) {
        return;
    }
    for (Folder* sub : folders) {
        sub->getAllFoldersRecursively(folds, withCollapsed, idx + 1);
    }
}

void Folder::getAllFilesRecursively(std::vector<File*>& fls) const {
    fls.insert(fls.end(), files.begin(), files.end());
    for (const Folder* sub : folders) {
        sub->getAllFilesRecursively(fls);
    }
}

// Sums the stored sizes, so compressed files count at their reduced size.
std::int64_t Folder::getSize() const {
    std::int64_t total = 0;
    for (const File* file : files) {
        total += file->getSize();
    }
    for (const Folder* sub : folders) {
        total += sub->getSize();
    }
    return total;
}

// Spreads the disk down the tree without reporting.
void Folder::setDisk(Disk* d) {
    disk = d;
    for (Folder* sub : folders) {
        sub->setDisk(d);
    }
}

FileAddition addFileTo(Folder* folder, File* file) {
    if (!folder->addFile(file)) {
        return FileAddition::REFUSED;
    }
    // Success with no folder afterwards means the listener took the file out during the report.
    return file->getFolder() != nullptr ? FileAddition::ADDED : FileAddition::TAKEN_OUT;
}

bool moveFileTo(Folder* target, File* file) {
    Folder* origin = file->getFolder();
    // The file has to be in a folder, since origin is used without a null test; a read-only origin
    // refuses the move.
    if (!origin->removeFile(file->getName())) {
        return false;
    }
    FileAddition outcome = addFileTo(target, file);
    const bool taken = outcome != FileAddition::REFUSED;
    if (!taken) {
        // A refused target puts the file back where it came from; if that too fails to keep it,
        // the file is freed below.
        outcome = addFileTo(origin, file);
    }
    // A move that filled the disk leaves the file in no folder, and nobody else holds it.
    if (outcome != FileAddition::ADDED) {
        delete file;
    }
    return taken;
}
