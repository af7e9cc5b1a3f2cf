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
// Appends output as one new entry of the score file at path, raising its count by one.
// False, with the old file left as it was, when the file cannot be read or the new one not written.
bool writeScore(std::string output, std::string path);
// The texts of every entry, oldest first; "" when the file cannot be read or is cut short,
// "sum" when an entry's checksum does not match (each with one line on standard output).
std::string readScore(std::string path);
