#pragma once

// Score files made and read byte for byte by the tests, without the program's writer.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scorefiles {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An 8-byte field as it is stored: little-endian, every byte inverted.
inline Bytes fieldBytes(std::uint64_t value) {
    Bytes b;
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<std::uint8_t>(~(value >> (8 * i))));
    }
    return b;
}

// One stored entry: length, text and checksum.
inline Bytes entryOf(const std::string& text) {
    Bytes b = fieldBytes(text.size());
    std::uint8_t sum = 0;
    for (char c : text) {
        b.push_back(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)));
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    b.push_back(static_cast<std::uint8_t>(~sum));
    return b;
}

// A file holding exactly these entries under their count.
inline Bytes fileOf(const std::vector<std::string>& texts) {
    Bytes b = fieldBytes(texts.size());
    for (const std::string& text : texts) {
        const Bytes entry = entryOf(text);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

// The file that one all-zero record makes, byte for byte.
inline Bytes firstFile() {
    Bytes b = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 9; ++i) {
        b.push_back(0xCF);
        b.push_back(0xD3);
    }
    b.push_back(0xCF);
    b.push_back(0xF5);
    b.push_back(0x89);
    return b;
}

// The entry that the all-zero record adds after the count.
inline Bytes zeroEntry() {
    const Bytes first = firstFile();
    return Bytes(first.begin() + 8, first.end());
}

}  // namespace scorefiles
