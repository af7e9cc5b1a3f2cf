#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Disk;
class File;
class Folder;

// A file's address by names, resolved again whenever it is used, so it leads nowhere once
// the file has moved, been renamed or been deleted.
struct FilePath {
    Disk* disk = nullptr;  // not owned
    // The file's name, then the names of the folders holding it, innermost first, without the root's.
    std::vector<std::string> path;
    bool valid = false;
};

// The address of f; not valid when f is in no folder.
FilePath getFilePath(const File* f);
// The file the address names, or null.
File* getFileFromPath(FilePath p);
// A random file of the folder's whole subtree, or null when it holds none.
File* findRandomFile(Folder* folder);
// A random folder of the subtree in pre-order, the folder itself and collapsed ones included.
Folder* findRandomFolder(Folder* folder);
// A size as "%.2f %s" with the unit B, kiB, MiB, GiB or TiB.
std::string fileSizeToStr(std::int64_t sz);
// Whether folder is `ancestor` or lies below it, by the parent links as they are now; false
// when either is null. Both must still be alive.
bool liesIn(const Folder* folder, const Folder* ancestor);
// UTF-8 to 16-bit units; bytes that form no character become U+FFFD.
void utf8toWStr(std::u16string& dest, const std::string& src);
// 16-bit units to UTF-8, each unit on its own.
void wstrToUtf8(std::string& dest, const std::u16string& src);
