#pragma once

// Helpers shared by the fuzz targets: a private scratch folder, standard output caught around
// a call, a verdict line before aborting, and an independent decoder of the score file and of the
// entries laid out in it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "binfiles.h"

namespace fuzzsupport {

using Bytes = std::vector<std::uint8_t>;

// Prints what went wrong on one line and aborts, which libFuzzer takes as a crash.
[[noreturn]] inline void fail(const std::string& what) {
    std::cout << "fuzz check failed: " << what << std::endl;
    std::abort();
}

// A path inside a folder of this process's own, made at the first call and removed at exit,
// so parallel fuzzing jobs never share a file.
inline std::string scratchFile(const std::string& name) {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvelin-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("cannot make a scratch folder");
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern;
    }();
    return dir + "/" + name;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        fail("cannot write " + path);
    }
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keeps everything printed to std::cout while it lives; the messages become part of the check.
class CaptureCout {
public:
    CaptureCout() : saved(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CaptureCout() { std::cout.rdbuf(saved); }
    CaptureCout(const CaptureCout&) = delete;
    CaptureCout& operator=(const CaptureCout&) = delete;
    std::string take() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* saved;
};

// The score file as the format describes it, decoded here without the program's code.
struct DecodedScore {
    enum Outcome { READ, CORRUPTED, BAD_CHECKSUM };
    Outcome outcome = READ;
    std::vector<std::string> texts;  // the entries read before the outcome was settled
    std::size_t end = 0;             // offset just past the last entry read
};

inline DecodedScore decodeScore(const Bytes& bytes) {
    DecodedScore decoded;
    std::size_t pos = 0;
    auto field = [&](std::uint64_t& value) {
        if (bytes.size() - pos < 8) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 8; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(~bytes[pos + i])) << (8 * i);
        }
        pos += 8;
        return true;
    };
    std::uint64_t count = 0;
    if (!field(count)) {
        decoded.outcome = DecodedScore::CORRUPTED;
        return decoded;
    }
    decoded.end = pos;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        std::uint64_t length = 0;
        // The text and its checksum byte must both be there.
        if (!field(length) || length >= bytes.size() - pos) {
            decoded.outcome = DecodedScore::CORRUPTED;
            return decoded;
        }
        std::string text;
        unsigned sum = 0;
        for (std::uint64_t i = 0; i < length; ++i) {
            const auto c = static_cast<std::uint8_t>(~bytes[pos + i]);
            text.push_back(static_cast<char>(c));
            sum += c;
        }
        pos += length;
        const auto stored = static_cast<std::uint8_t>(~bytes[pos]);
        pos += 1;
        if (stored != (sum & 0xFF)) {
            decoded.outcome = DecodedScore::BAD_CHECKSUM;
            return decoded;
        }
        decoded.texts.push_back(text);
        decoded.end = pos;
    }
    return decoded;
}

// One entry of a score file as the format lays it out: where it lies, its text and whether its
// checksum matches.
struct EntrySpan {
    std::size_t start = 0;
    std::size_t end = 0;  // just past its checksum byte
    std::string text;
    bool sumMatches = false;
};

// The entries lying back to back from the end of the count, whatever the count says, up to the
// first one that runs past the end of the bytes.
inline std::vector<EntrySpan> entriesBackToBack(const Bytes& bytes) {
    std::vector<EntrySpan> entries;
    std::size_t pos = 8;
    while (bytes.size() >= pos + 8) {
        std::uint64_t length = 0;
        for (int i = 0; i < 8; ++i) {
            length |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(~bytes[pos + i])) << (8 * i);
        }
        if (length >= bytes.size() - pos - 8) {
            break;
        }
        EntrySpan entry;
        entry.start = pos;
        unsigned sum = 0;
        for (std::size_t i = pos + 8; i < pos + 8 + length; ++i) {
            const auto c = static_cast<std::uint8_t>(~bytes[i]);
            entry.text.push_back(static_cast<char>(c));
            sum += c;
        }
        entry.end = pos + 8 + length + 1;
        entry.sumMatches = static_cast<std::uint8_t>(~bytes[entry.end - 1]) == (sum & 0xFF);
        entries.push_back(entry);
        pos = entry.end;
    }
    return entries;
}

// Writes bytes to path and checks that the program's reader gives what the format says,
// its one message line included.
inline void checkReader(const std::string& path, const Bytes& bytes) {
    writeFile(path, bytes);
    std::string result;
    std::string message;
    {
        CaptureCout capture;
        result = readScore(path);
        message = capture.take();
    }
    const DecodedScore decoded = decodeScore(bytes);
    std::string expected;
    std::string expectedMessage;
    switch (decoded.outcome) {
    case DecodedScore::READ:
        for (const std::string& text : decoded.texts) {
            expected += text;
        }
        break;
    case DecodedScore::CORRUPTED:
        expectedMessage = "corrupted file\n";
        break;
    case DecodedScore::BAD_CHECKSUM:
        expected = "sum";
        expectedMessage = "bad checksum\n";
        break;
    }
    if (result != expected || message != expectedMessage) {
        fail("readScore gave " + std::to_string(result.size()) + " bytes and \"" + message.substr(0, message.find('\n')) +
             "\", expected " + std::to_string(expected.size()) + " bytes and \"" +
             expectedMessage.substr(0, expectedMessage.find('\n')) + "\"");
    }
}

}  // namespace fuzzsupport
