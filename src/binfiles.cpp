#include "binfiles.h"

#include <fcntl.h>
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

// How long a writer waits for the lock that another holds. A writer holds it for milliseconds (the
// walk of a 256 MiB file takes about a quarter of a second), so a lock held longer is held by
// something that is no writer, perhaps for good.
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

// Makes the score file with read and write for its owner whatever the umask would take, so that
// a game ending at the same moment never finds it read-only, not even for an instant. The umask,
// which can only be read by setting it, is put back at once: no other thread makes files.
FileDescriptor createScoreFile(const std::string& path, int flags) {
    const mode_t umaskBits = ::umask(0);
    FileDescriptor made = openFile(path.c_str(), O_RDWR | O_CREAT | flags, (0666 & ~umaskBits) | S_IRUSR | S_IWUSR);
    const int openError = errno;
    ::umask(umaskBits);
    errno = openError;
    return made;
}

// The score file that this writer has just made, as one it can go on appending to: where the
// folder's default access list, not the umask, took the owner's read or write bit, it is given
// back. Should that fail, this append still goes on through the descriptor it has.
FileDescriptor madeByThisWriter(FileDescriptor made) {
    struct stat st;
    if (!made.regularFile(st)) {
        return FileDescriptor();
    }
    const mode_t mode = st.st_mode & 07777;
    if ((mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
        static_cast<void>(::fchmod(made.get(), mode | S_IRUSR | S_IWUSR) == 0);
    }
    return made;
}

// Opens the score file for reading and writing where it stands, following a link, and makes it
// when it is missing. Anything at the path that cannot be read, is no regular file or is
// read-only is not opened for writing at all.
FileDescriptor openScoreFile(const std::string& path) {
    FileDescriptor probe = openFile(path.c_str(), O_RDONLY);
    if (!probe.valid() && errno == ENOENT) {
        FileDescriptor made = createScoreFile(path, O_EXCL);
        if (made.valid() || errno != EEXIST) {
            return madeByThisWriter(std::move(made));
        }
        // A game ending at the same moment made it first, or the path is a link to a file not yet
        // made, which O_EXCL does not follow: then it is made through the link, by this writer or
        // by such a game.
        probe = openFile(path.c_str(), O_RDONLY);
        if (!probe.valid() && errno == ENOENT) {
            return madeByThisWriter(createScoreFile(path, 0));
        }
    }
    struct stat probed;
    if (!probe.regularFile(probed) || !writableMode(probed)) {
        return FileDescriptor();
    }
    FileDescriptor file = openFile(path.c_str(), O_RDWR);
    struct stat opened;
    if (!file.regularFile(opened) || opened.st_dev != probed.st_dev || opened.st_ino != probed.st_ino) {
        return FileDescriptor();
    }
    return file;
}

// Moves size bytes at offset with pread or pwrite, carrying on after an interrupted or short
// transfer; false when one moves nothing.
template <typename Byte, typename Transfer>
bool transferAt(int fd, Byte* data, std::size_t size, off_t offset, Transfer transfer) {
    while (size > 0) {
        const ssize_t n = transfer(fd, data, size, offset);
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

bool readAt(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    return transferAt(fd, data, size, offset, ::pread);
}

bool writeAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    return transferAt(fd, data, size, offset, ::pwrite);
}

// Puts back the first headSize bytes that a failed write may have overwritten and cuts off
// what it added. Should this fail too, nothing more can be done here.
void restore(int fd, const std::uint8_t* head, std::size_t headSize, off_t size) {
    if (headSize == 0 || writeAt(fd, head, headSize, 0)) {
        static_cast<void>(::ftruncate(fd, size) == 0);
    }
}

// Puts the count, as it is stored (inverted), at the start of the file and flushes it.
bool writeCount(int fd, const myUnion& stored) {
    return writeAt(fd, stored.byteArray, sizeof(stored.byteArray), 0) && ::fsync(fd) == 0;
}

// A file too short to hold a count holds no entry. It becomes the count 0 and the entry, flushed,
// and only then the count 1, as an append raises its count: a write that a power cut stops part
// way leaves fewer than 8 bytes, which the next append writes anew, or the count 0 over the entry,
// which it counts in when the entry is whole and cuts when not; never a count over part of an
// entry.
bool writeWhole(int fd, off_t oldSize, const Bytes& entry) {
    Bytes old(static_cast<std::size_t>(oldSize));
    if (!readAt(fd, old.data(), old.size(), 0)) {
        return false;
    }
    Bytes bytes;
    putField(bytes, 0);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    const myUnion storedOne = toBytes(~std::uint64_t{1});
    if (!writeAt(fd, bytes.data(), bytes.size(), 0) || ::fsync(fd) != 0 || !writeCount(fd, storedOne)) {
        restore(fd, old.data(), old.size(), oldSize);
        return false;
    }
    return true;
}

// Reads the file at rising offsets through one fixed buffer, so that a walk over many short
// entries costs one read per buffer and a long text that needs no checking is skipped, not read.
class BlockReader {
public:
    BlockReader(int fd, off_t size) : fd(fd), size(size), buffer(BUFFER_SIZE) {}

    // The stored (still inverted) 8 bytes at offset; false where they do not lie inside the file
    // or cannot be read, as for the two below.
    bool field(off_t offset, myUnion& out) {
        if (!holds(offset, 8)) {
            return false;
        }
        std::copy_n(buffer.begin() + (offset - start), 8, out.byteArray);
        return true;
    }

    // The stored (still inverted) byte at offset.
    bool storedByte(off_t offset, std::uint8_t& out) {
        if (!holds(offset, 1)) {
            return false;
        }
        out = buffer[static_cast<std::size_t>(offset - start)];
        return true;
    }

    // The checksum of the length bytes stored at offset, decoded.
    bool decodedSum(off_t offset, std::uint64_t length, std::uint8_t& sum) {
        sum = 0;
        while (length > 0) {
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, BUFFER_SIZE));
            if (!holds(offset, chunk)) {
                return false;
            }
            const auto from = buffer.begin() + (offset - start);
            for (auto b = from; b != from + static_cast<std::ptrdiff_t>(chunk); ++b) {
                sum = static_cast<std::uint8_t>(sum + invert(*b));
            }
            offset += static_cast<off_t>(chunk);
            length -= chunk;
        }
        return true;
    }

private:
    static constexpr off_t BUFFER_SIZE = 64 * 1024;

    // Makes the buffer hold the n bytes at offset, reading from offset when it does not yet; false
    // for bytes outside the file or more than the buffer takes.
    bool holds(off_t offset, std::size_t n) {
        if (offset < 0 || offset > size || n > static_cast<std::size_t>(BUFFER_SIZE) ||
            static_cast<off_t>(n) > size - offset) {
            return false;
        }
        if (offset >= start && offset + static_cast<off_t>(n) <= start + static_cast<off_t>(filled)) {
            return true;
        }
        filled = static_cast<std::size_t>(std::min<off_t>(BUFFER_SIZE, size - offset));
        start = offset;
        if (!readAt(fd, buffer.data(), filled, offset)) {
            filled = 0;
            return false;
        }
        return true;
    }

    int fd;
    off_t size;
    Bytes buffer;
    off_t start = 0;
    std::size_t filled = 0;
};

enum class Placement { INSIDE, PAST_THE_END, UNREADABLE };

// Whether the entry at pos lies wholly in a file of total bytes (its length field, text and
// checksum byte), with the length of its text.
Placement entryAt(BlockReader& reader, std::uint64_t pos, std::uint64_t total, std::uint64_t& textSize) {
    if (total - pos < 8) {
        return Placement::PAST_THE_END;
    }
    myUnion length{};
    if (!reader.field(static_cast<off_t>(pos), length)) {
        return Placement::UNREADABLE;
    }
    textSize = ~fromBytes(length);
    // The text and its checksum byte must both lie in what follows the length.
    return textSize < total - pos - 8 ? Placement::INSIDE : Placement::PAST_THE_END;
}

// Where the entries that the stored count names end, found from their lengths alone, and whether
// they fit in the file at all (a damaged count or length makes them run past its end). False when
// the file cannot be read.
bool countedEnd(BlockReader& reader, const myUnion& storedCount, off_t size, off_t& end, bool& fit) {
    const std::uint64_t count = ~fromBytes(storedCount);
    const auto total = static_cast<std::uint64_t>(size);
    // Every entry takes at least 9 bytes, so even a huge count stops at the file's end.
    std::uint64_t pos = 8;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        std::uint64_t textSize = 0;
        const Placement placement = entryAt(reader, pos, total, textSize);
        if (placement != Placement::INSIDE) {
            fit = false;
            end = size;
            return placement == Placement::PAST_THE_END;
        }
        pos += 8 + textSize + 1;
    }
    fit = true;
    end = static_cast<off_t>(pos);
    return true;
}

// Moves end past the whole entries that follow it (length, text and checksum inside the file, the
// checksum matching), counting them in found: a power cut in the raise of the count leaves the
// count below the entries already on the disk. The walk stops at the first entry that is not
// whole, the remainder of a write that the power cut stopped. False when the file cannot be read.
bool wholeEntriesAfter(BlockReader& reader, off_t size, off_t& end, std::uint64_t& found) {
    const auto total = static_cast<std::uint64_t>(size);
    auto pos = static_cast<std::uint64_t>(end);
    found = 0;
    for (;;) {
        std::uint64_t textSize = 0;
        const Placement placement = entryAt(reader, pos, total, textSize);
        if (placement == Placement::UNREADABLE) {
            return false;
        }
        if (placement == Placement::PAST_THE_END) {
            break;
        }
        const std::uint64_t sumAt = pos + 8 + textSize;
        std::uint8_t sum = 0;
        std::uint8_t storedSum = 0;
        if (!reader.decodedSum(static_cast<off_t>(pos + 8), textSize, sum) ||
            !reader.storedByte(static_cast<off_t>(sumAt), storedSum)) {
            return false;
        }
        if (invert(storedSum) != sum) {
            break;
        }
        pos = sumAt + 1;
        ++found;
    }
    end = static_cast<off_t>(pos);
    return true;
}

// The entry goes right after the entries already on the disk: those the count names and the whole
// ones after them, which a crash before the count was raised, or in its raise, left uncounted.
// Whatever lies beyond them is cut away, and the cut flushed, before the entry is written, so that
// a crash in the entry's write leaves a prefix of that one entry after them and nothing else. A
// prefix of one entry never reads as a whole one (its length runs past the file's end); written
// over an older remainder it could, where the old bytes under it happen to end in a matching
// checksum. What is cut is the remainder of a write that a crash stopped, unless something other
// than a writer changed the file: then it may hold the records after the change (see the design
// note). The entry reaches the disk before the count is raised to name them all, so a crash at any
// step leaves a count no higher than the whole entries, and the next append counts in every one of
// them. A failure cuts the file back to those entries with the old count in place.
bool appendEntry(int fd, off_t oldSize, const Bytes& entry) {
    BlockReader reader(fd, oldSize);
    myUnion count{};
    off_t end = 0;
    bool fit = false;
    std::uint64_t uncounted = 0;
    if (!reader.field(0, count) || !countedEnd(reader, count, oldSize, end, fit) ||
        (fit && !wholeEntriesAfter(reader, oldSize, end, uncounted))) {
        return false;
    }
    if ((end < oldSize && (::ftruncate(fd, end) != 0 || ::fsync(fd) != 0)) ||
        !writeAt(fd, entry.data(), entry.size(), end) || ::fsync(fd) != 0) {
        restore(fd, nullptr, 0, end);
        return false;
    }
    // Where the counted entries run past the file's end, nothing is a crash's leftover: the entry
    // went at the end and the count is raised by one, so every old byte after it stays. Eight zero
    // bytes are the largest count, which that would wrap to 0: the reader would see nothing and the
    // next append would cut every byte after the count. So it stays, and the entry counts as
    // stored, as any entry that a damaged count hides from the reader: it is on the disk after
    // every old byte.
    if (!fit && fromBytes(count) == 0) {
        return true;
    }
    // The stored count is inverted, so lowering it raises the count.
    if (!writeCount(fd, toBytes(fromBytes(count) - 1 - uncounted))) {
        restore(fd, count.byteArray, sizeof(count.byteArray), end);
        return false;
    }
    return true;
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
    // Held until the file is closed: games ending at once append one after the other, and each
    // sees the entries of those before it. Where no lock can be had (a network file system without
    // a lock service answers ENOLCK), or another process keeps it past the wait, the entry goes
    // down all the same: refusing would lose the record, and waiting on would keep the game from
    // ending. Unlocked, two writers appending at the same moment may both write at one place: the
    // record written last is kept, and the file reads whole. Three or more may keep only one
    // record, and the cut of one may take away entries that another has just counted, leaving a
    // count above the entries, which the reader takes for damage.
    static_cast<void>(lockWithinBound(file.get()));
    struct stat st;
    if (::fstat(file.get(), &st) != 0) {
        return false;
    }
    const Bytes entry = entryBytes(output);
    return st.st_size < 8 ? writeWhole(file.get(), st.st_size, entry) : appendEntry(file.get(), st.st_size, entry);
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
