#include "file.h"

#include <iostream>
#include <optional>
#include <sstream>

#include "disk.h"
#include "engine.h"
#include "folder.h"
#include "regularFile.h"
#include "utils.h"

namespace {

const char* const ADJECTIVES_PATH = "res/files/pridavna";
const char* const NOUNS_PATH = "res/files/jmena";
// Stand-ins for a word list that is missing or empty, so that a name reads "nový soubor".
const char* const FALLBACK_ADJECTIVE = "nový";
const char* const FALLBACK_NOUN = "soubor";

// What a random download of each kind is made of, in the order of File::Type; it starts with
// the permissions of its type.
struct Kind {
    int sizeFrom, sizeTo;
    int ratioFrom, ratioTo;
    double ratioDivisor;
    const char* extension;
};

const Kind KINDS[] = {
    {1000000, 10000000, 150, 300, 100.0, ".exe"},
    {1000, 100000, 100, 200, 10.0, ".txt"},
    {100000, 10000000, 100, 130, 100.0, ".img"},
    {100000000, 1000000000, 100, 110, 100.0, ".avi"},
};

// An entry drawn with the generator; an empty list still takes its draw, so the sequence of
// draws does not depend on whether the list could be read.
std::string pickWord(const std::vector<std::string>& words, const char* fallback) {
    const int index = Engine::random(0, static_cast<int>(words.size()) - 1);
    if (words.empty()) {
        return fallback;
    }
    return words[static_cast<std::size_t>(index)];
}

// Reads a list from its file while it holds nothing. False when the file cannot be read, is no
// regular file or is larger than TEXT_FILE_LIMIT; a file that opens but gives no entries leaves
// the list empty, to be tried again next time.
bool readWhileEmpty(std::vector<std::string>& list, const char* path) {
    if (!list.empty()) {
        return true;
    }
    const std::optional<std::string> bytes = readRegularFile(path, TEXT_FILE_LIMIT);
    if (!bytes) {
        return false;
    }
    std::istringstream in(*bytes);
    list = readWordList(in);
    return true;
}

// Hands a change of the file to the disk of its folder; a file in no folder, or in a
// free-standing tree, reports nothing.
void report(File* file, DiskChange::Type type) {
    Folder* folder = file->getFolder();
    if (folder == nullptr || folder->getDisk() == nullptr) {
        return;
    }
    DiskChange change(type, folder, file);
    folder->getDisk()->onChange(change);
}

}  // namespace

int rightPermissions(File::Type type) { return type == File::EXECUTABLE ? 755 : 644; }

std::vector<std::string> readWordList(std::istream& in) {
    std::vector<std::string> entries;
    // getline gives every line that holds a byte or ends in a break, so a break at the end of the
    // file adds nothing; it ends at the end of the file only for a last line without a break.
    for (std::string line; std::getline(in, line);) {
        if (!in.eof() && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() <= WORD_LIMIT) {
            entries.push_back(line);
        }
    }
    return entries;
}

std::string composeName(const std::vector<std::string>& adjectives, const std::vector<std::string>& nouns) {
    std::string adjective = pickWord(adjectives, FALLBACK_ADJECTIVE);
    std::string noun = pickWord(nouns, FALLBACK_NOUN);
    return adjective + " " + noun;
}

File::File() {
    type = static_cast<Type>(Engine::nextRandom() % 4);
    const Kind& kind = KINDS[type];
    permissions = rightPermissions(type);
    size = Engine::random(kind.sizeFrom, kind.sizeTo);
    compressionRatio = Engine::random(kind.ratioFrom, kind.ratioTo) / kind.ratioDivisor;
    name = genName() + kind.extension;
    if (drawOneInTen()) {
        const int owner = Engine::random(0, 7);
        const int group = Engine::random(0, 7);
        const int others = Engine::random(0, 7);
        permissions = owner * 100 + group * 10 + others;
    }
    data = Engine::random(0, 2000000000);
}

File::File(const File& f)
    : name(f.name),
      type(f.type),
      permissions(f.permissions),
      size(f.size),
      compressionRatio(f.compressionRatio),
      compressed(f.compressed),
      data(f.data) {
    if (f.virusState.virus != nullptr) {
        setVirus(f.virusState.virus);
        virusState.discovered = f.virusState.discovered;
    }
}

File::~File() { leaveVirus(); }

void File::leaveVirus() {
    if (virusState.virus == nullptr) {
        return;
    }
    virusState.virus->fileRemoved();
    if (virusState.active) {
        virusState.virus->fileDeactivated();
    }
}

std::vector<std::string>& File::adjectiveList() {
    static std::vector<std::string> list;
    return list;
}

std::vector<std::string>& File::nounList() {
    static std::vector<std::string> list;
    return list;
}

std::string File::genName() {
    std::vector<std::string>& adjectives = adjectiveList();
    std::vector<std::string>& nouns = nounList();
    // Both lists are tried before the line is printed, so one missing file does not keep the
    // other list from being read.
    const bool adjectivesThere = readWhileEmpty(adjectives, ADJECTIVES_PATH);
    const bool nounsThere = readWhileEmpty(nouns, NOUNS_PATH);
    if (!adjectivesThere || !nounsThere) {
        std::cout << "Soubor nejde otevrit" << std::endl;
    }
    return composeName(adjectives, nouns);
}

void File::setName(const std::string& newName) {
    Folder* holder = folder;
    if (holder == nullptr) {
        name = newName;
        return;
    }
    // Taking the file out and failing to put it back would leave it owned by nobody, so a
    // rename that the folder would refuse is refused up front.
    File* clash = holder->getFile(newName);
    if ((clash != nullptr && clash != this) || holder->onReadOnlyDisk()) {
        return;
    }
    holder->removeFile(name);
    name = newName;
    holder->addFile(this);
    if (holder->getDisk() != nullptr) {
        DiskChange change(DiskChange::FILE_MODIFIED, holder, this);
        holder->getDisk()->onChange(change);
    }
}

void File::setPermissions(int p) {
    permissions = p;
    report(this, DiskChange::FILE_MODIFIED);
}

void File::setVirus(Virus* v) {
    leaveVirus();
    virusState.virus = v;
    virusState.active = true;
    virusState.discovered = false;
    v->fileAdded();
    v->fileActivated();
    report(this, DiskChange::FILE_MODIFIED);
}

std::weak_ptr<File> File::lifetime() {
    if (!self) {
        self = std::shared_ptr<File>(this, [](File*) {});
    }
    return self;
}

std::int64_t File::getSize() const {
    if (!compressed) {
        return size;
    }
    return static_cast<std::int64_t>(static_cast<double>(size) / compressionRatio);
}

// std::string compares its bytes as unsigned char, which is the order wanted here.
bool FileComparator::operator()(const File* a, const File* b) const { return a->name < b->name; }

bool FileComparator::operator()(const File* a, const std::string& b) const { return a->name < b; }

bool FileComparator::operator()(const std::string& a, const File* b) const { return a < b->name; }
