// The score file writer appending to an arbitrary existing file. Input: one byte n, then the
// new entry's text (n bytes, or what is left), then the existing file. The file must be updated
// where it stands: same inode, same mode, and nothing else made beside it.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "binfiles.h"
#include "fuzzSupport.h"

namespace {

using fuzzsupport::Bytes;

void putField(Bytes& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(~(value >> (8 * i))));
    }
}

// Where the entries that the count names end, by their lengths alone; the file's size when they
// do not fit in it.
std::size_t countedEnd(const Bytes& old) {
    auto field = [&](std::size_t pos) {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(~old[pos + i])) << (8 * i);
        }
        return value;
    };
    const std::uint64_t count = field(0);
    std::size_t pos = 8;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        if (old.size() - pos < 8) {
            return old.size();
        }
        const std::uint64_t length = field(pos);
        if (length >= old.size() - pos - 8) {
            return old.size();
        }
        pos += 8 + length + 1;
    }
    return pos;
}

// What the file must hold after the append: the count raised without being decoded (the largest,
// stored as eight zero bytes, stays), the counted entries' bytes untouched, then the new entry in
// place of whatever followed them.
Bytes appended(const Bytes& old, const std::string& text) {
    Bytes out;
    if (old.size() >= 8) {
        std::uint64_t stored = 0;
        for (int i = 0; i < 8; ++i) {
            stored |= static_cast<std::uint64_t>(old[static_cast<std::size_t>(i)]) << (8 * i);
        }
        if (stored != 0) {
            stored -= 1;
        }
        for (int i = 0; i < 8; ++i) {
            out.push_back(static_cast<std::uint8_t>(stored >> (8 * i)));
        }
        out.insert(out.end(), old.begin() + 8, old.begin() + static_cast<std::ptrdiff_t>(countedEnd(old)));
    } else {
        putField(out, 1);
    }
    putField(out, text.size());
    unsigned sum = 0;
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)));
        sum += static_cast<std::uint8_t>(c);
    }
    out.push_back(static_cast<std::uint8_t>(~sum));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::string path = fuzzsupport::scratchFile("results.bin");
    const std::size_t textSize = std::min<std::size_t>(data[0], size - 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), textSize);
    const Bytes old(data + 1 + textSize, data + size);

    fuzzsupport::writeFile(path, old);
    struct stat before {};
    struct stat after {};
    stat(path.c_str(), &before);
    if (!writeScore(text, path)) {
        fuzzsupport::fail("writeScore refused a writable file");
    }
    if (stat(path.c_str(), &after) != 0 || after.st_ino != before.st_ino || after.st_mode != before.st_mode) {
        fuzzsupport::fail("the file was replaced instead of appended to");
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path() != path) {
            fuzzsupport::fail("writeScore left " + entry.path().string() + " beside the file");
        }
    }
    const Bytes written = fuzzsupport::readFile(path);
    if (written != appended(old, text)) {
        fuzzsupport::fail("the appended file differs from the format");
    }

    // A file whose counted entries all read, whatever follows them, or that holds no count at
    // all, reads back as those entries followed by the new one.
    const fuzzsupport::DecodedScore decoded = fuzzsupport::decodeScore(old);
    std::string expected;
    bool whole = old.size() < 8;
    if (decoded.outcome == fuzzsupport::DecodedScore::READ) {
        whole = true;
        for (const std::string& entry : decoded.texts) {
            expected += entry;
        }
    }
    if (whole) {
        expected += text;
        std::string result;
        std::string message;
        {
            fuzzsupport::CaptureCout capture;
            result = readScore(path);
            message = capture.take();
        }
        if (result != expected || !message.empty()) {
            fuzzsupport::fail("the old entries and the new one do not read back");
        }
    }
    // Whatever the old bytes were, the reader agrees with the format on the new file.
    fuzzsupport::checkReader(path, written);
    return 0;
}
