#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "virus.h"

class Folder;

// A simulated file. Changes of a file that lies in a folder on a disk reach that disk's listener.
class File {
public:
    enum Type { EXECUTABLE = 0, TEXT = 1, IMAGE = 2, VIDEO = 3 };

    // A random download: kind, size, ratio, a two-word name with the kind's extension, and
    // one time in ten random permissions. In no folder and clean.
    File();
    // A copy with the same content identity; an infected source gives an active infected copy.
    File(const File& f);
    File& operator=(const File&) = delete;
    // Tells the virus, if any, that its file is gone. Take the file out of its folder first.
    ~File();

    // In a folder the file is taken out and put back under the new name; refused without any
    // change when another file there has that name or the disk is read-only.
    void setName(const std::string& newName);
    std::string getName() const { return name; }
    Type getType() const { return type; }
    void setPermissions(int p);
    int getPermissions() const { return permissions; }
    // Used by folders only; reports nothing.
    void setCompressed(bool c) { compressed = c; }
    bool isCompressed() const { return compressed; }
    std::int32_t getData() const { return data; }
    // Moves the file to the virus v (never null), counted active and no longer discovered.
    void setVirus(Virus* v);
    VirusState& getVirusState() { return virusState; }
    const VirusState& getVirusState() const { return virusState; }
    // The stored size: the real size divided by the ratio, truncated, while compressed.
    std::int64_t getSize() const;
    std::int64_t getRealSize() const { return size; }
    // Used by folders only; reports nothing.
    void setFolder(Folder* f) { folder = f; }
    Folder* getFolder() const { return folder; }
    // Expires when the file is destroyed, wherever it has been moved meanwhile: for holders
    // that keep the file without owning it. Never keep what lock() returns beyond one use.
    std::weak_ptr<File> lifetime();

protected:
    friend struct FileComparator;

    // An adjective, a blank and a noun from the word lists under res/files. A list is read from
    // its file until it holds words; "Soubor nejde otevrit" is printed when a file it tries is
    // missing or no regular file.
    std::string genName();

    std::string name;
    Type type = EXECUTABLE;
    int permissions = 644;
    std::int64_t size = 0;
    double compressionRatio = 1.0;
    bool compressed = false;
    Folder* folder = nullptr;  // not owned
    VirusState virusState;
    std::int32_t data = 0;

private:
    // Lets the tests put word lists of their own in place, and go back to the shipped ones.
    friend class FileInspector;

    // Takes the file off its virus's counts, if it has one; the record still names the virus.
    void leaveVirus();
    // The word lists of the name generation, read from their files by a generation that finds
    // them empty; once a list holds words, its file is not opened again.
    static std::vector<std::string>& adjectiveList();
    static std::vector<std::string>& nounList();

    // Made on the first request; its deleter does nothing, since the file's owner frees it.
    std::shared_ptr<File> self;
};

// The order of a folder's files: names byte by byte, case-sensitive.
struct FileComparator {
    using is_transparent = void;
    bool operator()(const File* a, const File* b) const;
    bool operator()(const File* a, const std::string& b) const;
    bool operator()(const std::string& a, const File* b) const;
};

// The permissions a file of the type should carry, rw-r--r-- (644) or, for a program, rwxr-xr-x
// (755); a download starts with them, and the sorting count checks every sorted file for them.
int rightPermissions(File::Type type);

// The most bytes a word of a list may hold, far above the game's own longest (15 bytes): a name
// holds one word of each list and is rendered whole, in its file-panel row and its ticker notice,
// so the length of its words sets what a download costs in time and textures.
constexpr std::size_t WORD_LIMIT = 128;

// The entries of a word list: one per line, LF or CR LF (the CR no part of the entry); a last line
// without a break counts. A line longer than WORD_LIMIT bytes is no word and is left out.
std::vector<std::string> readWordList(std::istream& in);

// Draws an adjective, then a noun, and joins them with a blank. An empty list stands in
// with a fixed word, so a name can always be made.
std::string composeName(const std::vector<std::string>& adjectives, const std::vector<std::string>& nouns);
