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

Bytes entryBytes(const std::string& text) {
    Bytes out;
    putField(out, text.size());
    unsigned sum = 0;
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)));
        sum += static_cast<std::uint8_t>(c);
    }
    out.push_back(static_cast<std::uint8_t>(~sum));
    return out;
}

// What the file must hold after the append, from the format's layout. The entries on the disk are
// the ones the count names and the whole ones (checksum matching) that follow them back to back;
// the new entry goes after them, in place of whatever followed, under a count that names them
// all. When the count names more entries than lie in the file, every old byte stays and the entry
// goes at the end; where every byte after the count is whole entries, the count is set to them and
// the new one, and otherwise the stored count is lowered by one without being decoded (the
// largest, stored as eight zero bytes, stays).
struct Expected {
    Bytes file;
    // The texts of the entries that the new count names, the new one last; empty where the count
    // does not fit.
    std::vector<std::string> texts;
};

Expected appended(const Bytes& old, const std::string& text) {
    Expected expected;
    const Bytes entry = entryBytes(text);
    if (old.size() < 8) {
        putField(expected.file, 1);
        expected.file.insert(expected.file.end(), entry.begin(), entry.end());
        expected.texts.push_back(text);
        return expected;
    }
    const std::vector<fuzzsupport::EntrySpan> laidOut = fuzzsupport::entriesBackToBack(old);
    std::uint64_t count = 0;
    for (int i = 0; i < 8; ++i) {
        count |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(~old[static_cast<std::size_t>(i)])) << (8 * i);
    }
    const bool wholeToTheEnd =
        std::all_of(laidOut.begin(), laidOut.end(), [](const fuzzsupport::EntrySpan& e) { return e.sumMatches; }) &&
        (laidOut.empty() ? old.size() == 8 : laidOut.back().end == old.size());
    if (count > laidOut.size() && wholeToTheEnd) {
        putField(expected.file, laidOut.size() + 1);
        expected.file.insert(expected.file.end(), old.begin() + 8, old.end());
        expected.file.insert(expected.file.end(), entry.begin(), entry.end());
        for (const fuzzsupport::EntrySpan& e : laidOut) {
            expected.texts.push_back(e.text);
        }
        expected.texts.push_back(text);
        return expected;
    }
    if (count > laidOut.size()) {
        expected.file = old;
        for (std::size_t i = 0; i < 8 && count != UINT64_MAX; ++i) {
            if (expected.file[i]-- != 0) {
                break;
            }
        }
        expected.file.insert(expected.file.end(), entry.begin(), entry.end());
        return expected;
    }
    std::size_t kept = static_cast<std::size_t>(count);
    while (kept < laidOut.size() && laidOut[kept].sumMatches) {
        ++kept;
    }
    putField(expected.file, kept + 1);
    const std::size_t end = kept == 0 ? 8 : laidOut[kept - 1].end;
    expected.file.insert(expected.file.end(), old.begin() + 8, old.begin() + static_cast<std::ptrdiff_t>(end));
    expected.file.insert(expected.file.end(), entry.begin(), entry.end());
    for (std::size_t i = 0; i < kept; ++i) {
        expected.texts.push_back(laidOut[i].text);
    }
    expected.texts.push_back(text);
    return expected;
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
    const Expected expected = appended(old, text);
    if (written != expected.file) {
        fuzzsupport::fail("the appended file differs from the format");
    }

    // Where the counted entries and the whole ones after them all read, the new count names each
    // of them and the new one, and the reader gives them all.
    bool whole = !expected.texts.empty();
    std::string texts;
    const std::vector<fuzzsupport::EntrySpan> laidOut = fuzzsupport::entriesBackToBack(written);
    for (std::size_t i = 0; i + 1 < expected.texts.size(); ++i) {
        whole = whole && laidOut[i].sumMatches;
    }
    for (const std::string& entry : expected.texts) {
        texts += entry;
    }
    if (whole) {
        std::string result;
        std::string message;
        {
            fuzzsupport::CaptureCout capture;
            result = readScore(path);
            message = capture.take();
        }
        if (result != texts || !message.empty()) {
            fuzzsupport::fail("the old entries and the new one do not read back");
        }
    }
    // Whatever the old bytes were, the reader agrees with the format on the new file.
    fuzzsupport::checkReader(path, written);
    return 0;
}
