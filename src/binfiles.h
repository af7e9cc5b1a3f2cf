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
// right after the entries its count names, replacing any bytes beyond them, and raises the count
// by one; a missing file, or one too short for the 8-byte count, holds no entries and is written
// anew; when the counted entries do not fit in the file, the entry goes at its end, and the largest
// count stays as it is rather than wrap to 0. Old entries are never written over, and are read one
// 64 KiB block at a time, never held whole in memory. True once the entry and the count are
// flushed, even where a damaged count keeps the reader from the entry. False, with the counted
// entries left as the reader sees them, when the file cannot be read, is no regular file, is
// read-only (no write bit for anyone, which binds root too) or the entry cannot be written and
// flushed in full.
bool writeScore(std::string output, std::string path);
// The texts of every entry, oldest first; "" when the file cannot be read or is cut short,
// "sum" when an entry's checksum does not match (each with one line on standard output).
std::string readScore(std::string path);
