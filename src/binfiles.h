#pragma once

#include <cstdint>
#include <string>

// One 8-byte field of the score file; the bytes are little-endian whatever the host.
union myUnion {
    std::uint64_t myInt;
    std::uint8_t byteArray[8];
};

// The sum of the text's bytes, wrapping at 8 bits.
std::int8_t getChecksum(std::string text);
// Appends output as one new entry of the score file at path, where it stands (through a link),
// right after the entries on the disk, and raises the count to name them all. The entries on the
// disk are those the count names and the whole entries after them (length inside the file, checksum
// matching), which a crash between an entry and its count, or a power cut in the raise of the
// count, leaves uncounted. Any bytes beyond them are cut away, and the cut flushed, before the
// entry is written: what a torn write left, unless something other than a writer changed the file
// before them, or writers appended at once without the lock; then they may hold records, which the
// reader, stopping at the count or at the change, does not return either (the design note says
// when). A missing file, or one too short for the 8-byte count, holds no entries and is written
// anew; a file that this call makes gets read and write for its owner from the moment it is made,
// whatever the umask would take. When the counted entries do not fit in the file (a damaged count
// or length), no old byte goes: the entry goes at its end and the count is raised by one, the
// largest count staying as it is rather than wrap to 0. Old entries are read one 64 KiB block at a
// time, never held whole in memory. The file's lock is waited for 3 seconds at most, and no longer
// once a termination signal comes during the wait (Process::terminationRequested; the one that
// ended the game has been taken by the main loop by then); past that, or where the file system has
// no lock to give, the entry is appended without one. True once the entry and its count are
// flushed; where the counted entries do not fit, once the entry is flushed and the count raised (at
// the largest count, not written), even though the reader stops at the damage before the entry.
// False, with the entries on the disk left as the reader sees them, when the file cannot be read,
// is no regular file, is read-only (no write bit for anyone, which binds root too) or the entry
// cannot be written and flushed in full.
bool writeScore(std::string output, std::string path);
// The texts of every entry, oldest first; "" when the file cannot be read (as readRegularFile
// reads it: no regular file, or over 64 MiB, counts as missing) or is cut short, "sum" when an
// entry's checksum does not match (each with one line on standard output).
std::string readScore(std::string path);
