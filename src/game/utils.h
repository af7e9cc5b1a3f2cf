#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "color.h"

// The most bytes the game reads of settings.txt or of a word list; a larger file counts as
// missing. Far above any real one (the game's own lists hold 2.8 and 3.7 KiB): what a name costs
// to render is bounded by WORD_LIMIT (file.h), and reading two lists of one 60 KiB line each
// costs a download under a millisecond (BM_DownloadNamedFromOneLineLists).
constexpr std::size_t TEXT_FILE_LIMIT = 64 * 1024;

class Disk;
class File;
class Folder;
class Group;
class Object;

// The colours of the game's panels, windows and texts.
namespace palette {
inline const Color WHITE(255, 255, 255, 255);
inline const Color BLACK(0, 0, 0, 255);
// Message options; the status line of the task list.
inline const Color LIGHT_GREY(200, 200, 200, 255);
// A message option under the pointer.
inline const Color HOVER_GREY(240, 240, 240, 255);
// The file on the clipboard, in the file list.
inline const Color CLIPBOARD_GREY(150, 150, 150, 255);
// The panels' background while they show a writable disk.
inline const Color PANEL_GREY(100, 100, 100, 255);
// The panels' background while they show a read-only disk.
inline const Color READ_ONLY_BACKGROUND(150, 100, 100, 255);
// Message windows, context menus, the name box and the task list.
inline const Color DARK_GREY(50, 50, 50, 255);
// Infections found by a scan, the pause label, the task list's close text.
inline const Color SOFT_RED(255, 100, 100, 255);
// The usage line of a nearly full disk.
inline const Color RED(255, 0, 0, 255);
}  // namespace palette

// A file's address by names, resolved again whenever it is used: it leads to whatever file has
// that name at that place now, and nowhere once none does.
struct FilePath {
    Disk* disk = nullptr;  // not owned
    // The file's name, then the names of the folders holding it, innermost first, without the root's.
    std::vector<std::string> path;
    bool valid = false;
};

// The address of f; not valid when f is in no folder.
FilePath getFilePath(const File* f);
// The file the address names; null for an invalid address, or when a folder on the way or the
// file is missing.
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
// True about one time in ten: a draw from 0 to 1000000 above 900000 (3277 of the generator's
// 32768 values). It decides which downloads bring a virus and which get random permissions.
bool drawOneInTen();
// A list's first shown row after one wheel step: up (amount above 0) by one, not below 0;
// down otherwise, by one, held at the largest value.
std::int32_t scrolledTop(std::int32_t top, int amount);
// Attaches the parts to the window, in order, and makes the window the input root.
void showModal(Group* window, std::initializer_list<Object*> parts);
// Detaches the parts and gives input back to the whole scene (one level, no stack).
void hideModal(Group* window, std::initializer_list<Object*> parts);
// UTF-8 to 16-bit units, one unit for each lead byte with all its continuation bytes, taken as it
// decodes: a four-byte sequence gives the low 16 bits of its code point, and overlong forms and
// encoded surrogates are accepted. A continuation byte without a lead becomes U+FFFD; so does a
// byte from 0xF8 up, one U+FFFD with any sequence it cuts short. A sequence cut short by a byte
// below 0x80 or by the end becomes U+FFFD; one cut short by another lead byte is dropped.
void utf8toWStr(std::u16string& dest, const std::string& src);
// 16-bit units to UTF-8, each unit on its own.
void wstrToUtf8(std::string& dest, const std::u16string& src);
