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
// Appends output as one new entry of the score file at path, where it stands (through a link), and
// raises the count to name it. The entry goes down in one write at the file's end, after every entry
// there, those of games appending at the same moment included; the count is then raised, never
// lowered, to the entries that a fresh look finds on the disk: those the count names and the whole
// entries after them (length inside the file, checksum matching), which a crash between an entry
// and its count, a power cut in the raise, or a game that could not raise it leave uncounted. Bytes
// beyond them that form no whole entry (what a torn write left) are cut, and the cut flushed, before
// the entry is written, by a writer that holds the file's lock; one without it appends nothing
// behind them. A missing file, or one too short for the 8-byte count, first gets the count 0; a
// file that this call makes has read and write for its owner before it appears at path, whatever
// the umask would take. When the counted entries do not fit in the file (a damaged count or length),
// this append cuts nothing: the entry goes at the end and the count is raised by one, the largest
// count staying as it is rather than wrap to 0. Old entries are read one 64 KiB block at a time,
// never held whole in memory. The file's lock is waited for 3 seconds at most, and no longer once a
// termination signal comes during the wait (Process::terminationRequested; the one that ended the
// game has been taken by the main loop by then); past that, or where the file system has no lock to
// give, the entry is appended without it. True once the entry is flushed after the entries on the
// disk, whether or not its count could be raised (the next append counts it in), and where the
// counted entries do not fit, though the reader stops at the damage before the entry. False, with
// no part of the entry left in the file, when the file cannot be read, is no regular file, is
// read-only (no write bit for anyone, which binds root too), shows a remainder to a writer without
// the lock, or the entry cannot be written and flushed in full.
bool writeScore(std::string output, std::string path);
// The texts of every entry, oldest first; "" when the file cannot be read (as readRegularFile
// reads it: no regular file, or over 64 MiB, counts as missing) or is cut short, "sum" when an
// entry's checksum does not match (each with one line on standard output).
std::string readScore(std::string path);
