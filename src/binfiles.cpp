#include "binfiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "process.h"
#include "regularFile.h"

namespace {

// The most bytes readScore reads: a game adds at most 129, so this is hundreds of thousands of
// games. A larger file, or one that grows without end, is not read.
const std::size_t SCORE_READ_LIMIT = 64 * 1024 * 1024;

// How long a writer waits for the lock that another holds. A writer holds it across two looks at the
// file (the walk of a 256 MiB file takes about a quarter of a second) and up to three flushes, so a
// lock held longer is held by something that is no writer, perhaps for good, or by a writer whose
// storage has stalled.
constexpr std::chrono::seconds LOCK_WAIT{3};
// How often the lock is asked for meanwhile.
constexpr long LOCK_POLL_NS = 10 * 1000 * 1000;

// Every byte of the file is stored bitwise inverted.
std::uint8_t invert(std::uint8_t b) { return static_cast<std::uint8_t>(~b); }

myUnion toBytes(std::uint64_t value) {
    myUnion field{};
    for (int i = 0; i < 8; ++i) {
        field.byteArray[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return field;
}

std::uint64_t fromBytes(const myUnion& field) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(field.byteArray[i]) << (8 * i);
    }
    return value;
}

// Reads one byte while the stream is still good.
bool readByte(std::istream& in, std::uint8_t& byte) {
    if (!in.good()) {
        return false;
    }
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) {
        return false;
    }
    byte = static_cast<std::uint8_t>(c);
    return true;
}

bool readField(std::istream& in, std::uint64_t& value) {
    myUnion field{};
    for (int i = 0; i < 8; ++i) {
        std::uint8_t b;
        if (!readByte(in, b)) {
            return false;
        }
        field.byteArray[i] = invert(b);
    }
    value = fromBytes(field);
    return true;
}

enum class ReadOutcome { READ, CORRUPTED, BAD_CHECKSUM };

// Appends the texts of the file's entries to result, reading no further than the count says.
ReadOutcome readEntries(std::istream& in, std::string& result) {
    std::uint64_t count = 0;
    if (!readField(in, count)) {
        return ReadOutcome::CORRUPTED;
    }
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        std::uint64_t length = 0;
        if (!readField(in, length)) {
            return ReadOutcome::CORRUPTED;
        }
        // Grown byte by byte: a damaged length must not reserve memory the file does not hold.
        std::string text;
        for (std::uint64_t i = 0; i < length; ++i) {
            std::uint8_t b;
            if (!readByte(in, b)) {
                return ReadOutcome::CORRUPTED;
            }
            text.push_back(static_cast<char>(invert(b)));
        }
        std::uint8_t stored;
        if (!readByte(in, stored)) {
            return ReadOutcome::CORRUPTED;
        }
        if (invert(stored) != static_cast<std::uint8_t>(getChecksum(text))) {
            return ReadOutcome::BAD_CHECKSUM;
        }
        result += text;
    }
    return ReadOutcome::READ;
}

using Bytes = std::vector<std::uint8_t>;

void putField(Bytes& out, std::uint64_t value) {
    const myUnion field = toBytes(value);
    for (std::uint8_t b : field.byteArray) {
        out.push_back(invert(b));
    }
}

// One entry as it is stored: length, text and checksum, every byte inverted.
Bytes entryBytes(const std::string& text) {
    Bytes out;
    out.reserve(text.size() + 9);
    putField(out, text.size());
    for (char c : text) {
        out.push_back(invert(static_cast<std::uint8_t>(c)));
    }
    out.push_back(invert(static_cast<std::uint8_t>(getChecksum(text))));
    return out;
}

// A file that nobody may write is left alone, by root too, who could open it anyway.
bool writableMode(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// How many links the path to a file not yet made may pass through.
const int LINK_HOPS = 8;

// Where a file made for path must stand: path itself, or where the links it names lead, when the
// last of them names no file yet. Empty when a link cannot be read or they are too many.
std::string placeToMake(const std::string& path) {
    std::string place = path;
    for (int hop = 0; hop <= LINK_HOPS; ++hop) {
        struct stat st;
        if (::lstat(place.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return place;
        }
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(place.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return "";
        }
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = place.rfind('/');
        place = target[0] == '/' || slash == std::string::npos ? target : place.substr(0, slash + 1) + target;
    }
    return "";
}

// A name beside place that no other file has, for the file while it is being made.
std::string makingName(const std::string& place, unsigned attempt) {
    const std::size_t slash = place.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : place.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? place : place.substr(slash + 1);
    return folder + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".new";
}

// Makes the score file at place with read and write for its owner, whatever the umask or the
// folder's default access list would take from the mode, so that no later game finds it read-only:
// it is made under a name of its own, given its mode, and only then linked into place, where it
// never stands with another mode, not even for an instant. Where a game ending at the same moment
// linked its own first, that one is opened. Where the file system has no links, it is made at
// place directly, with the mode the umask leaves.
FileDescriptor makeScoreFile(const std::string& place) {
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        const std::string making = makingName(place, attempt);
        FileDescriptor made = openFile(making.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (!made.valid() && errno == EEXIST) {
            continue;
        }
        struct stat st;
        if (!made.regularFile(st)) {
            return FileDescriptor();
        }
        const mode_t mode = st.st_mode & 07777;
        const bool moded = (mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR) ||
                           ::fchmod(made.get(), mode | S_IRUSR | S_IWUSR) == 0;
        const int linked = moded ? ::link(making.c_str(), place.c_str()) : -1;
        const int linkError = errno;
        ::unlink(making.c_str());
        if (linked == 0) {
            return made;
        }
        if (moded && linkError == EEXIST) {
            return openFile(place.c_str(), O_RDWR);
        }
        if (moded && (linkError == EPERM || linkError == EOPNOTSUPP || linkError == EXDEV)) {
            return openFile(place.c_str(), O_RDWR | O_CREAT, 0666);
        }
        return FileDescriptor();
    }
    return FileDescriptor();
}

// The score file where it stands, following a link, open for reading and writing through one
// descriptor, and made when it is missing. Anything at the path that cannot be read or written,
// is no regular file or is read-only is not written.
FileDescriptor openScoreFile(const std::string& path) {
    FileDescriptor file = openFile(path.c_str(), O_RDWR);
    if (!file.valid() && errno == ENOENT) {
        const std::string place = placeToMake(path);
        if (place.empty()) {
            return FileDescriptor();
        }
        file = makeScoreFile(place);
    }
    struct stat st;
    if (!file.regularFile(st) || !writableMode(st)) {
        return FileDescriptor();
    }
    return file;
}

// Writes size bytes at offset, carrying on after an interrupted or short write; false when one
// writes nothing.
bool writeAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Reads the file at rising offsets through one fixed buffer, so that a walk over many short
// entries costs one read per buffer and a long text that needs no checking is skipped, not read. It
// learns where the file ends from the reads themselves (a read that comes back short has reached
// the end), not from its size taken beforehand: so a file of one block is read in one call, which
// sees the count and every entry as they stand at one moment, while other games may append.
class BlockReader {
public:
    // Reads no byte at or beyond limit.
    explicit BlockReader(int fd, off_t limit = std::numeric_limits<off_t>::max())
        : fd(fd), limit(limit), buffer(BUFFER_SIZE) {}

    enum class Got { HELD, PAST_THE_END, UNREADABLE };

    // The stored (still inverted) 8 bytes at offset.
    Got field(off_t offset, myUnion& out) {
        const Got got = holds(offset, 8);
        if (got == Got::HELD) {
            std::copy_n(buffer.begin() + (offset - start), 8, out.byteArray);
        }
        return got;
    }

    // The stored (still inverted) byte at offset.
    Got storedByte(off_t offset, std::uint8_t& out) {
        const Got got = holds(offset, 1);
        if (got == Got::HELD) {
            out = buffer[static_cast<std::size_t>(offset - start)];
        }
        return got;
    }

    // The checksum of the length bytes stored at offset, decoded.
    Got decodedSum(off_t offset, std::uint64_t length, std::uint8_t& sum) {
        sum = 0;
        while (length > 0) {
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, BUFFER_SIZE));
            const Got got = holds(offset, chunk);
            if (got != Got::HELD) {
                return got;
            }
            const auto from = buffer.begin() + (offset - start);
            for (auto b = from; b != from + static_cast<std::ptrdiff_t>(chunk); ++b) {
                sum = static_cast<std::uint8_t>(sum + invert(*b));
            }
            offset += static_cast<off_t>(chunk);
            length -= chunk;
        }
        return Got::HELD;
    }

    // Where the file ends, read from offset on (offset itself where it ends there), or where the
    // limit ends it; -1 when it cannot be read.
    off_t endFrom(off_t offset) {
        for (;;) {
            if (end >= 0 && offset >= end) {
                return end;
            }
            const Got got = holds(offset, 1);
            if (got != Got::HELD) {
                return got == Got::PAST_THE_END ? offset : -1;
            }
            offset = start + static_cast<off_t>(filled);
        }
    }

private:
    static constexpr off_t BUFFER_SIZE = 64 * 1024;

    // Makes the buffer hold the n bytes at offset (n no more than the buffer takes), reading from
    // offset when it does not yet; past the end where the file or the limit ends first.
    Got holds(off_t offset, std::size_t n) {
        if (offset < 0 || n > static_cast<std::size_t>(BUFFER_SIZE)) {
            return Got::UNREADABLE;
        }
        if (offset > limit || static_cast<off_t>(n) > limit - offset) {
            return Got::PAST_THE_END;
        }
        if (offset >= start && offset - start + static_cast<off_t>(n) <= static_cast<off_t>(filled)) {
            return Got::HELD;
        }
        if (end >= 0 && static_cast<off_t>(n) > end - offset) {
            return Got::PAST_THE_END;
        }
        const auto want = static_cast<std::size_t>(std::min<off_t>(BUFFER_SIZE, limit - offset));
        ssize_t got = -1;
        do {
            got = ::pread(fd, buffer.data(), want, offset);
        } while (got < 0 && errno == EINTR);
        start = offset;
        filled = got > 0 ? static_cast<std::size_t>(got) : 0;
        if (got < 0) {
            return Got::UNREADABLE;
        }
        if (filled < want) {
            end = offset + static_cast<off_t>(filled);
        }
        return filled >= n ? Got::HELD : Got::PAST_THE_END;
    }

    int fd;
    off_t limit;
    Bytes buffer;
    off_t start = 0;
    std::size_t filled = 0;
    // Where a read found the file to end; -1 until one has.
    off_t end = -1;
};

using Got = BlockReader::Got;

enum class Placement { INSIDE, PAST_THE_END, UNREADABLE };

Placement placementOf(Got got) { return got == Got::PAST_THE_END ? Placement::PAST_THE_END : Placement::UNREADABLE; }

// Whether the entry at pos lies wholly in the file (its length field, text and checksum byte), with
// the length of its text.
Placement entryAt(BlockReader& reader, std::uint64_t pos, std::uint64_t& textSize) {
    myUnion length{};
    const Got got = reader.field(static_cast<off_t>(pos), length);
    if (got != Got::HELD) {
        return placementOf(got);
    }
    textSize = ~fromBytes(length);
    // The text and its checksum byte must both lie in what follows the length.
    const auto room = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - pos - 9;
    std::uint8_t sum = 0;
    const Got last = textSize > room ? Got::PAST_THE_END : reader.storedByte(static_cast<off_t>(pos + 8 + textSize), sum);
    return last == Got::HELD ? Placement::INSIDE : placementOf(last);
}

// Where the entries that the stored count names end, found from their lengths alone, and whether
// they fit in the file at all (a damaged count or length makes them run past its end). False when
// the file cannot be read.
bool countedEnd(BlockReader& reader, const myUnion& storedCount, std::uint64_t& end, bool& fit) {
    const std::uint64_t count = ~fromBytes(storedCount);
    // Every entry takes at least 9 bytes, so even a huge count stops at the file's end.
    std::uint64_t pos = 8;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        std::uint64_t textSize = 0;
        const Placement placement = entryAt(reader, pos, textSize);
        if (placement != Placement::INSIDE) {
            fit = false;
            end = pos;
            return placement == Placement::PAST_THE_END;
        }
        pos += 8 + textSize + 1;
    }
    fit = true;
    end = pos;
    return true;
}

// Moves end past the whole entries that follow it (length, text and checksum inside the file, the
// checksum matching), counting them in found: a power cut in the raise of the count, or a game
// that could not raise it, leaves the count below the entries already on the disk. The walk stops
// at the first entry that is not whole, the remainder of a write that a power cut stopped. False
// when the file cannot be read.
bool wholeEntriesAfter(BlockReader& reader, std::uint64_t& end, std::uint64_t& found) {
    std::uint64_t pos = end;
    found = 0;
    for (;;) {
        std::uint64_t textSize = 0;
        const Placement placement = entryAt(reader, pos, textSize);
        if (placement == Placement::UNREADABLE) {
            return false;
        }
        if (placement == Placement::PAST_THE_END) {
            break;
        }
        const std::uint64_t sumAt = pos + 8 + textSize;
        std::uint8_t sum = 0;
        std::uint8_t storedSum = 0;
        if (reader.decodedSum(static_cast<off_t>(pos + 8), textSize, sum) != Got::HELD ||
            reader.storedByte(static_cast<off_t>(sumAt), storedSum) != Got::HELD) {
            return false;
        }
        if (invert(storedSum) != sum) {
            break;
        }
        pos = sumAt + 1;
        ++found;
    }
    end = pos;
    return true;
}

// What one look at the file found: the count as it is stored, and where the entries on the disk end
// (those the count names and the whole ones after them), with how many there are, and whether any
// byte lies beyond them (the remainder of a torn write). A file too short for a count holds none.
struct View {
    bool shortFile = false;
    myUnion count{};
    bool fit = false;
    // The count names more entries than lie in the file, and the entries that do lie there are all
    // whole, back to back to its end: only the count is wrong. fit is set too, and entries, end and
    // fileEnd are those of the whole entries.
    bool countAbove = false;
    off_t end = 0;
    std::uint64_t entries = 0;
    // Where the file ends, as the look found it: beyond end where a remainder lies there.
    off_t fileEnd = -1;
};

bool sizeOf(int fd, off_t& size) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    size = st.st_size;
    return true;
}

// Walks the file as it stands (see countedEnd and wholeEntriesAfter); false when it cannot be read.
// Where the counted entries do not fit, end is where the walk left them, unless the count names
// more entries than there are over entries that are whole to the end (countAbove).
bool look(int fd, View& view) {
    view = View();
    BlockReader reader(fd);
    const Got got = reader.field(0, view.count);
    if (got != Got::HELD) {
        view.shortFile = got == Got::PAST_THE_END;
        return view.shortFile;
    }
    std::uint64_t end = 8;
    std::uint64_t uncounted = 0;
    if (!countedEnd(reader, view.count, end, view.fit)) {
        return false;
    }
    if (!view.fit) {
        end = 8;
        std::uint64_t whole = 0;
        if (!wholeEntriesAfter(reader, end, whole)) {
            return false;
        }
        const off_t fileEnd = reader.endFrom(static_cast<off_t>(end));
        if (fileEnd < 0) {
            return false;
        }
        view.countAbove = fileEnd == static_cast<off_t>(end);
        view.fit = view.countAbove;
        view.entries = whole;
        view.fileEnd = fileEnd;
        view.end = static_cast<off_t>(end);
        return true;
    }
    if (!wholeEntriesAfter(reader, end, uncounted)) {
        return false;
    }
    view.end = static_cast<off_t>(end);
    view.entries = ~fromBytes(view.count) + uncounted;
    view.fileEnd = reader.endFrom(view.end);
    return view.fileEnd >= 0;
}

// Puts the count, as it is stored (inverted), at the start of the file.
bool writeAtStart(int fd, const myUnion& stored) { return writeAt(fd, stored.byteArray, 8, 0); }

// Gives a file too short for a count the count 0, flushed: it holds no entry before and after.
bool writeEmptyCount(int fd) { return writeAtStart(fd, toBytes(~std::uint64_t{0})) && ::fsync(fd) == 0; }

// Takes back the size bytes of an entry put down at `at`, while they are still the file's end.
void takeBack(int fd, off_t at, std::size_t size) {
    off_t now = 0;
    if (sizeOf(fd, now) && now == at + static_cast<off_t>(size)) {
        static_cast<void>(::ftruncate(fd, at) == 0);
    }
}

// Puts the entry at the file's end in one write, as the file stands at that moment, after whatever
// any other game appended meanwhile, and tells where it went. A write that puts down only part of
// the entry (a full disk, a size limit) takes that part back while it is still the file's end.
bool appendAtEnd(int fd, const Bytes& entry, off_t& at) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0) {
        return false;
    }
    ssize_t n = -1;
    do {
        n = ::write(fd, entry.data(), entry.size());
    } while (n < 0 && errno == EINTR);
    const off_t after = n > 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    // The count is written where it stands, not at the end.
    const bool restored = ::fcntl(fd, F_SETFL, flags) == 0;
    if (n > 0 && after >= n) {
        at = after - n;
        if (static_cast<std::size_t>(n) == entry.size() && restored) {
            return true;
        }
        takeBack(fd, at, static_cast<std::size_t>(n));
    }
    return false;
}

// What the count becomes once the entry is on the disk.
enum class Count {
    // Raised, never lowered, to the entries up to the new one.
    RAISED,
    // Set to the entries up to the new one, where it named more than there were.
    SET,
    // Raised by one, where the counted entries did not fit (a damaged count or length); the
    // largest count (eight zero bytes, which would wrap to 0) stays.
    RAISED_BY_ONE,
};

// Makes the count name the entries on the disk up to the new one and the new one, as a fresh look
// finds them: the count as it stands now, and the whole entries from where the look before the
// append found the entries on the disk to end (none of those goes: see appendEntry) up to the new
// one's end. Never from an older view, which another game may have changed since. True when the
// entry at `at` is on the disk where the next game counts it in, whether or not its count could be
// changed here; false where something that is not whole lies before it, or it is no longer there.
bool countIn(int fd, Count rule, const View& before, off_t at, std::size_t size) {
    const off_t past = at + static_cast<off_t>(size);
    const auto stillThere = [&] {
        off_t stands = 0;
        return sizeOf(fd, stands) && stands >= past;
    };
    BlockReader reader(fd, past);
    myUnion stored{};
    if (reader.field(0, stored) != Got::HELD) {
        return stillThere();
    }
    if (rule == Count::RAISED_BY_ONE) {
        // The stored count is inverted, so lowering it raises the count.
        if (fromBytes(stored) != 0) {
            static_cast<void>(writeAtStart(fd, toBytes(fromBytes(stored) - 1)) && ::fsync(fd) == 0);
        }
        return true;
    }
    std::uint64_t end = static_cast<std::uint64_t>(before.end);
    std::uint64_t found = 0;
    if (!wholeEntriesAfter(reader, end, found)) {
        return stillThere();
    }
    if (end < static_cast<std::uint64_t>(past)) {
        return false;
    }
    const std::uint64_t entries = before.entries + found;
    if (entries > ~fromBytes(stored) || (rule == Count::SET && entries != ~fromBytes(stored))) {
        static_cast<void>(writeAtStart(fd, toBytes(~entries)) && ::fsync(fd) == 0);
    }
    return true;
}

// Appends the entry after the entries on the disk (see writeScore). Every step trusts only what it
// reads at that moment and changes nothing that another game, appending at the same time with or
// without the lock, relies on:
// - the entry goes down in one write at the file's end, so it never lands on another game's;
// - the count is only ever raised, to the entries a fresh look finds whole, and no game takes a
//   whole entry away, so it never names more entries than there are;
// - a remainder is cut only by the writer that holds the lock, while the file still ends where its
//   look found it; a writer without the lock that finds one appends nothing, since behind a
//   remainder its entry would be lost to the next cut, and could join the remainder into a whole
//   entry that no game wrote.
bool appendEntry(int fd, bool locked, const Bytes& entry) {
    View view;
    for (int attempt = 0;; ++attempt) {
        if (!look(fd, view)) {
            return false;
        }
        if (view.shortFile) {
            if (attempt > 0 || !writeEmptyCount(fd)) {
                return false;
            }
            continue;
        }
        if (!view.fit || view.fileEnd == view.end) {
            break;
        }
        off_t now = 0;
        if (!locked || attempt == 3 || !sizeOf(fd, now)) {
            return false;
        }
        if (now != view.fileEnd) {
            continue;
        }
        if (::ftruncate(fd, view.end) != 0 || ::fsync(fd) != 0) {
            return false;
        }
        break;
    }
    off_t at = 0;
    if (!appendAtEnd(fd, entry, at)) {
        return false;
    }
    if (::fsync(fd) != 0) {
        takeBack(fd, at, entry.size());
        return false;
    }
    const Count rule = view.countAbove ? Count::SET : view.fit ? Count::RAISED : Count::RAISED_BY_ONE;
    return countIn(fd, rule, view, at, entry.size());
}

// Takes the file's exclusive lock, waiting for another's at most LOCK_WAIT, and no longer once a
// termination signal comes: the player asks again for the game to end. The signal that ended the
// game, which the main loop has taken, does not cut the wait short: a log-out ends every game at
// once, and they are the writers that the lock keeps apart. True when it is held.
bool lockWithinBound(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + LOCK_WAIT;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        // Anything but a lock held elsewhere is no lock to be had: ENOLCK where a network file
        // system has no lock service.
        if (errno != EWOULDBLOCK || Process::terminationRequested() ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // A signal ends the pause early, and the next round looks at it.
        const timespec pause{0, LOCK_POLL_NS};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

std::int8_t getChecksum(std::string text) {
    std::uint8_t sum = 0;
    for (char c : text) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    return static_cast<std::int8_t>(sum);
}

bool writeScore(std::string output, std::string path) {
    const FileDescriptor file = openScoreFile(path);
    if (!file.valid()) {
        return false;
    }
    // Held until the file is closed: games ending at once append one after the other. Where no
    // lock can be had, or another process keeps it past the wait, the entry goes down all the
    // same (see appendEntry): refusing would lose the record, and waiting on would keep the game
    // from ending.
    const bool locked = lockWithinBound(file.get());
    return appendEntry(file.get(), locked, entryBytes(output));
}

std::string readScore(std::string path) {
    const std::optional<std::string> bytes = readRegularFile(path.c_str(), SCORE_READ_LIMIT);
    if (!bytes) {
        std::cout << "problem with file" << std::endl;
        return "";
    }
    std::istringstream in(*bytes);
    std::string result;
    switch (readEntries(in, result)) {
    case ReadOutcome::CORRUPTED:
        std::cout << "corrupted file" << std::endl;
        return "";
    case ReadOutcome::BAD_CHECKSUM:
        std::cout << "bad checksum" << std::endl;
        return "sum";
    case ReadOutcome::READ:
        break;
    }
    return result;
}
