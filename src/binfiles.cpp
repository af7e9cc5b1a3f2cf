#include "binfiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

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

// The whole file as it lies on disk. False when something is at the path that cannot be
// read; a missing file reads as empty.
bool readExisting(const std::string& path, std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        return true;
    }
    if (ec || status.type() != fs::file_type::regular) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return in.gcount() == size;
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

void putField(std::vector<std::uint8_t>& out, std::uint64_t value) {
    const myUnion field = toBytes(value);
    for (std::uint8_t b : field.byteArray) {
        out.push_back(invert(b));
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
    std::vector<std::uint8_t> old;
    if (!readExisting(path, old)) {
        return false;
    }

    std::vector<std::uint8_t> bytes;
    if (old.size() >= 8) {
        // The stored count is inverted, so lowering it by one raises the count by one.
        myUnion field{};
        for (int i = 0; i < 8; ++i) {
            field.byteArray[i] = old[static_cast<std::size_t>(i)];
        }
        const myUnion raised = toBytes(fromBytes(field) - 1);
        bytes.assign(std::begin(raised.byteArray), std::end(raised.byteArray));
        bytes.insert(bytes.end(), old.begin() + 8, old.end());
    } else {
        putField(bytes, 1);
    }
    putField(bytes, output.size());
    for (char c : output) {
        bytes.push_back(invert(static_cast<std::uint8_t>(c)));
    }
    bytes.push_back(invert(static_cast<std::uint8_t>(getChecksum(output))));

    // The new file is written beside the old one and replaces it in one step, so a failed or
    // interrupted write leaves the old entries whole.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) {
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string readScore(std::string path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::cout << "problem with file" << std::endl;
        return "";
    }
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
