#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binfiles.h"
#include "testSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const PATH = "results.bin";
const std::string ZERO_RECORD = "0,0,0,0,0,0,0,0,0,0\n";

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file that one all-zero record makes, byte for byte.
Bytes firstFile() {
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

}  // namespace

TEST(Binfiles, ChecksumWrapsAtEightBits) {
    EXPECT_EQ(getChecksum(""), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(getChecksum(ZERO_RECORD)), 0x76);  // 886 mod 256
    EXPECT_EQ(getChecksum(std::string(2, '\x80')), 0);
    EXPECT_EQ(getChecksum("\xFF"), -1);
}

TEST(Binfiles, FirstEntryIsTheDocumentedThirtySevenBytes) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(readBytes(PATH), firstFile());
    EXPECT_FALSE(std::filesystem::exists(std::string(PATH) + ".tmp"));
}

TEST(Binfiles, SecondEntryRaisesTheCountAndKeepsTheFirst) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    ASSERT_TRUE(writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH));
    const Bytes bytes = readBytes(PATH);
    const Bytes first = firstFile();
    ASSERT_EQ(bytes.size(), 37u + 29u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 37), Bytes(first.begin() + 8, first.end()));
    EXPECT_EQ(readScore(PATH), ZERO_RECORD + "0,1,2,3,4,5,6,7,8,9\n");
}

TEST(Binfiles, ShortOrEmptyFilesCountAsHoldingNothing) {
    for (std::size_t size = 0; size <= 7; ++size) {
        testsupport::ScratchDir scratch;
        writeBytes(PATH, Bytes(size, 0x00));
        ASSERT_TRUE(writeScore(ZERO_RECORD, PATH)) << size;
        EXPECT_EQ(readBytes(PATH), firstFile()) << size;
    }
}

TEST(Binfiles, ExistingContentIsCopiedUnverified) {
    testsupport::ScratchDir scratch;
    // Stored count bytes that no writer made, and junk after them.
    writeBytes(PATH, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34});
    ASSERT_TRUE(writeScore("x", PATH));
    const Bytes bytes = readBytes(PATH);
    ASSERT_EQ(bytes.size(), 10u + 8u + 1u + 1u);
    // Lowering the stored bytes by one wraps through the low byte.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
              (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34}));
    EXPECT_EQ(bytes[10], 0xFE);  // length 1
    EXPECT_EQ(bytes[18], static_cast<std::uint8_t>(~'x'));
    EXPECT_EQ(bytes[19], static_cast<std::uint8_t>(~'x'));  // the checksum of one byte is that byte
}

TEST(Binfiles, UnreadableOrUnwritablePlacesLeaveEverythingAsItWas) {
    testsupport::ScratchDir scratch;
    // Something that is not a readable file stands at the path: it is not taken for a missing file.
    std::filesystem::create_directory(PATH);
    EXPECT_FALSE(writeScore(ZERO_RECORD, PATH));
    EXPECT_TRUE(std::filesystem::is_directory(PATH));
    std::filesystem::remove(PATH);

    // The new file cannot be written beside the old one: the old one stays whole.
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    std::filesystem::create_directory(std::string(PATH) + ".tmp");
    EXPECT_FALSE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(readBytes(PATH), firstFile());
    std::filesystem::remove(std::string(PATH) + ".tmp");

    EXPECT_FALSE(writeScore(ZERO_RECORD, "no-such-folder/results.bin"));
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST(Binfiles, FailedWriteKeepsTheOldFile) {
    testsupport::ScratchDir scratch;
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    }
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    // A full device takes the place of the temporary file.
    std::filesystem::create_symlink("/dev/full", std::string(PATH) + ".tmp");
    EXPECT_FALSE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(readBytes(PATH), firstFile());
    EXPECT_FALSE(std::filesystem::exists(std::string(PATH) + ".tmp"));
}

TEST(Binfiles, ReaderReportsEachKindOfDamage) {
    testsupport::ScratchDir scratch;
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    ASSERT_TRUE(writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH));
    const Bytes good = readBytes(PATH);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string result;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"whole file", good, ZERO_RECORD + "0,1,2,3,4,5,6,7,8,9\n", ""});
    cases.push_back({"count 0", Bytes(8, 0xFF), "", ""});
    cases.push_back({"empty", {}, "", "corrupted file\n"});
    Bytes changed = good;
    changed[20] ^= 0x01;
    cases.push_back({"changed text byte", changed, "sum", "bad checksum\n"});
    Bytes trailing = firstFile();
    trailing.push_back(0x00);
    cases.push_back({"bytes after the last entry", trailing, ZERO_RECORD, ""});
    for (std::size_t cut : {std::size_t(3), std::size_t(8), std::size_t(12), std::size_t(30),
                            good.size() - 1}) {
        cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<long>(cut)), "",
                         "corrupted file\n"});
    }
    for (const Case& c : cases) {
        writeBytes(PATH, c.bytes);
        testsupport::CaptureStdout out;
        EXPECT_EQ(readScore(PATH), c.result) << c.what;
        EXPECT_EQ(out.take(), c.message) << c.what;
    }

    testsupport::CaptureStdout out;
    EXPECT_EQ(readScore("missing.bin"), "");
    EXPECT_EQ(out.take(), "problem with file\n");
}
