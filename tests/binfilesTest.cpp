#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "binfiles.h"
#include "process.h"
#include "regularFile.h"
#include "scoreFiles.h"
#include "testSupport.h"

namespace {

using namespace scorefiles;

const char* const PATH = "results.bin";
const std::string ZERO_RECORD = "0,0,0,0,0,0,0,0,0,0\n";

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::filesystem::perms modeOf(const std::string& path) {
    return std::filesystem::symlink_status(path).permissions();
}

// Runs body in a forked child, which may change its limits and identity without touching this
// process, and gives back the child's exit status.
int inChild(const std::function<int()>& body) {
    // A writer takes a fraction of a second; the deadline is there only so that a hang fails.
    return testsupport::inChildWithin(60000, body);
}

// Exit statuses of the children below.
const int WROTE = 0;
const int REFUSED = 1;
const int SETUP_FAILED = 2;

int writeStatus(const std::string& text, const std::string& path) {
    return writeScore(text, path) ? WROTE : REFUSED;
}

// Another process that holds the lock of the file at path from its construction to its
// destruction (at most half a minute, should its owner be killed first), and given a signal, sends
// it to target a fifth of a second after it has taken the lock.
class LockHolder {
public:
    LockHolder(const std::string& path, int signal, pid_t target) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        FileDescriptor readEnd(ends[0]);
        FileDescriptor writeEnd(ends[1]);
        pid = fork();
        if (pid == 0) {
            const FileDescriptor file = openFile(path.c_str(), O_RDWR);
            if (!file.valid() || flock(file.get(), LOCK_EX) != 0 || write(writeEnd.get(), "L", 1) != 1) {
                _exit(1);
            }
            if (signal != 0) {
                const timespec fifth{0, 200 * 1000 * 1000};
                nanosleep(&fifth, nullptr);
                kill(target, signal);
            }
            sleep(30);
            _exit(0);
        }
        writeEnd.reset();
        char said = 0;
        locked = pid > 0 && read(readEnd.get(), &said, 1) == 1;
    }
    ~LockHolder() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return locked; }

private:
    pid_t pid = -1;
    bool locked = false;
};

// Drops every privilege for the user and group nobody.
bool becomeNobody() {
    const uid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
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
    EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", PATH}));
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

// A count that names more entries than lie in the file, over entries that are all whole to its end,
// is the only thing wrong there (a count raised by two games at once and torn by a power cut, or a
// writer that took entries away): it is set to the entries, the new one among them, so that the
// file reads whole again and no byte of an entry goes.
TEST(Binfiles, CountAboveEntriesWholeToTheEndIsSetBackToThem) {
    const std::vector<std::string> two = {ZERO_RECORD, "0,1,2,3,4,5,6,7,8,9\n"};
    const Bytes both = fileOf(two);
    const Bytes entries(both.begin() + 8, both.end());
    struct Case {
        const char* what;
        Bytes count;
        Bytes after;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"an eight-byte file with a count", fieldBytes(3), {}, {}},
        {"one above the entries", fieldBytes(3), entries, two},
        {"far above them", fieldBytes(70000), entries, two},
        {"the largest count, eight zero bytes", Bytes(8, 0x00), entries, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, concat(c.count, c.after));
        ASSERT_TRUE(writeScore("0,0,0,1,0,0,0,0,0,0\n", PATH));
        std::vector<std::string> records = c.records;
        records.push_back("0,0,0,1,0,0,0,0,0,0\n");
        EXPECT_EQ(readBytes(PATH), fileOf(records));
    }
}

// What a crash between the entry and the raised count, or in the raise, leaves: bytes after the
// counted entries. Whole entries there are counted in; the first that is not whole, and all after
// it, is replaced.
TEST(Binfiles, UncountedEntriesAreCountedInWhereWholeAndReplacedWhereNot) {
    const std::vector<std::string> old = {ZERO_RECORD, "0,1,12,3,1,0,2,0,1,0\n"};
    const std::string uncountedText = "0,9,9,9,9,9,9,9,9,9\n";
    const Bytes uncounted = entryOf(uncountedText);
    const std::string longerText = std::string(200, '7') + "\n";
    const Bytes longer = entryOf(longerText);
    Bytes badSum = uncounted;
    badSum.back() ^= 0x01;
    Bytes badText = uncounted;
    badText[10] ^= 0x01;
    struct Case {
        const char* what;
        std::vector<std::string> counted;
        Bytes tail;
        std::vector<std::string> wholeInTail;
    };
    const Case cases[] = {
        {"a whole uncounted entry", old, uncounted, {uncountedText}},
        {"two whole uncounted entries, one longer than both new ones", old, concat(uncounted, longer),
         {uncountedText, longerText}},
        {"whole entries after a count of 0", {}, concat(longer, uncounted), {longerText, uncountedText}},
        {"an entry torn in its length", old, Bytes(uncounted.begin(), uncounted.begin() + 5), {}},
        {"an entry torn in its text", old, Bytes(uncounted.begin(), uncounted.begin() + 15), {}},
        {"an entry torn before its checksum", old, Bytes(uncounted.begin(), uncounted.end() - 1), {}},
        {"a torn entry after a count of 0", {}, Bytes(longer.begin(), longer.begin() + 100), {}},
        {"a whole entry, then a torn one", old, concat(uncounted, Bytes(longer.begin(), longer.begin() + 100)),
         {uncountedText}},
        {"an entry whose checksum does not match", old, badSum, {}},
        {"an entry with a changed text byte, then a whole one", old, concat(badText, uncounted), {}},
    };
    const std::string first = "0,0,0,1,0,0,0,0,0,0\n";
    const std::string second = "0,0,0,0,0,0,0,0,0,-2147483648\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, concat(fileOf(c.counted), c.tail));
        ASSERT_TRUE(writeScore(first, PATH));
        ASSERT_TRUE(writeScore(second, PATH));
        std::vector<std::string> all = c.counted;
        all.insert(all.end(), c.wholeInTail.begin(), c.wholeInTail.end());
        all.push_back(first);
        all.push_back(second);
        EXPECT_EQ(readBytes(PATH), fileOf(all));
        testsupport::CaptureStdout out;
        std::string expected;
        for (const std::string& text : all) {
            expected += text;
        }
        EXPECT_EQ(readScore(PATH), expected);
        EXPECT_EQ(out.take(), "");
    }
}

// The writer reads the file in blocks of 64 KiB; a length field, or an uncounted entry's text and
// checksum, may lie across two of them.
TEST(Binfiles, EntriesAreFoundAcrossReadBlocks) {
    struct Case {
        std::string what;
        std::vector<std::string> texts;
    };
    std::vector<Case> cases;
    const std::size_t block = 64 * 1024;
    // The second entry's length field starts 8 to 0 bytes before the block's end.
    for (std::size_t before = 0; before <= 8; ++before) {
        const std::size_t firstText = block - before - 8 - (8 + 1);
        cases.push_back({"the second length " + std::to_string(before) + " bytes before the block's end",
                         {std::string(firstText - 1, '5') + "\n", ZERO_RECORD, ZERO_RECORD}});
    }
    // The first entry's checksum byte is the last of the first block, or the first of the second.
    for (std::size_t sumAt : {block - 1, block}) {
        cases.push_back({"the first checksum at offset " + std::to_string(sumAt),
                         {std::string(sumAt - 8 - 8 - 1, '5') + "\n", ZERO_RECORD}});
    }
    std::vector<std::string> many;
    for (int i = 0; i < 20000; ++i) {
        many.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), ',') + "\n");
    }
    cases.push_back({"20000 entries of many lengths", many});
    cases.push_back({"one text longer than two blocks", {std::string(3 * block, '1') + "\n", ZERO_RECORD}});
    const Bytes zero = zeroEntry();
    const Bytes torn(zero.begin(), zero.begin() + 20);
    for (const Case& c : cases) {
        std::vector<std::string> all = c.texts;
        all.push_back(ZERO_RECORD);
        // Counted and followed by a torn entry; or all uncounted under a count of 0, which only
        // their checksums can tell from a torn one.
        for (bool counted : {true, false}) {
            SCOPED_TRACE(c.what + (counted ? ", counted" : ", uncounted"));
            testsupport::ScratchDir scratch;
            Bytes old = counted ? concat(fileOf(c.texts), torn) : fileOf(c.texts);
            if (!counted) {
                const Bytes noCount = fieldBytes(0);
                std::copy(noCount.begin(), noCount.end(), old.begin());
            }
            writeBytes(PATH, old);
            ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
            EXPECT_TRUE(readBytes(PATH) == fileOf(all));
        }
    }
}

// Entries that do not fit in the file, where not all that follows the count is whole entries, are
// no crash's leftover: nothing of them is replaced.
TEST(Binfiles, DamagedCountOrLengthKeepsTheOldBytesAndAppendsAtTheEnd) {
    const Bytes two = fileOf({ZERO_RECORD, "0,1,2,3,4,5,6,7,8,9\n"});
    const std::size_t secondLength = 8 + zeroEntry().size();
    const auto withSecondLength = [&](std::uint64_t length) {
        Bytes b = two;
        const Bytes field = fieldBytes(length);
        std::copy(field.begin(), field.end(), b.begin() + static_cast<long>(secondLength));
        return b;
    };
    const std::uint64_t afterSecondLength = two.size() - secondLength - 8;
    struct Case {
        const char* what;
        Bytes old;
    };
    const Case cases[] = {
        {"a count beyond the entries, over a torn one", concat(fieldBytes(4), Bytes(two.begin() + 8, two.end() - 1))},
        {"a length beyond the file", withSecondLength(1000)},
        {"a length with no room for its checksum", withSecondLength(afterSecondLength)},
        {"the largest length", withSecondLength(UINT64_MAX)},
        {"the file ends inside a counted length", Bytes(two.begin(), two.begin() + static_cast<long>(secondLength) + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, c.old);
        ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
        Bytes expected = c.old;
        // The stored count is lowered by one, which raises the count without decoding it.
        for (std::size_t i = 0; i < 8 && expected[i]-- == 0; ++i) {
        }
        EXPECT_EQ(readBytes(PATH), concat(expected, zeroEntry()));
    }
}

// Eight zero bytes, which a crash or a sparse file can leave, are the largest count. Raised, it would
// wrap to 0, and the next append would cut the file after the count.
TEST(Binfiles, LargestCountStaysAndKeepsEveryByteAfterIt) {
    const Bytes largest(8, 0x00);
    const Bytes belowLargest = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes zeros(56, 0x00);
    struct Case {
        const char* what;
        Bytes count;
        Bytes after;
    };
    const Case cases[] = {
        {"a file of zeros", largest, zeros},
        {"the count below the largest over zeros", belowLargest, zeros},
    };
    const std::string first = "0,0,0,1,0,0,0,0,0,0\n";
    const std::string second = "0,0,0,0,0,0,0,0,0,-2147483648\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, concat(c.count, c.after));
        // Neither count has room for its entries, so each new one goes at the file's end.
        const Bytes afterFirst = concat(concat(largest, c.after), entryOf(first));
        ASSERT_TRUE(writeScore(first, PATH));
        EXPECT_EQ(readBytes(PATH), afterFirst);
        ASSERT_TRUE(writeScore(second, PATH));
        EXPECT_EQ(readBytes(PATH), concat(afterFirst, entryOf(second)));
        testsupport::CaptureStdout out;
        EXPECT_EQ(readScore(PATH), "");
        EXPECT_EQ(out.take(), "corrupted file\n");
    }
}

TEST(Binfiles, WhatCannotBeReadOrMayNotBeWrittenIsLeftAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder", [] { std::filesystem::create_directory(PATH); }},
        {"a read-only file",
         [] {
             writeBytes(PATH, firstFile());
             std::filesystem::permissions(PATH, std::filesystem::perms(0444));
         }},
        {"a read-only empty file",
         [] {
             writeBytes(PATH, {});
             std::filesystem::permissions(PATH, std::filesystem::perms(0444));
         }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(PATH, 0666), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        c.make();
        const auto type = std::filesystem::symlink_status(PATH).type();
        const auto mode = modeOf(PATH);
        const Bytes bytes = type == std::filesystem::file_type::regular ? readBytes(PATH) : Bytes();
        const int descriptors = testsupport::openDescriptors();
        EXPECT_FALSE(writeScore(ZERO_RECORD, PATH));
        EXPECT_EQ(testsupport::openDescriptors(), descriptors) << "the refusal left a descriptor open";
        EXPECT_EQ(std::filesystem::symlink_status(PATH).type(), type);
        EXPECT_EQ(modeOf(PATH), mode);
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(readBytes(PATH), bytes);
        }
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", PATH}));
    }

    testsupport::ScratchDir scratch;
    EXPECT_FALSE(writeScore(ZERO_RECORD, "no-such-folder/results.bin"));
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// The writer's descriptor, for the file it makes and for one it appends to, is closed again.
TEST(Binfiles, AppendsLeaveNoDescriptorOpen) {
    testsupport::ScratchDir scratch;
    const int descriptors = testsupport::openDescriptors();
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(testsupport::openDescriptors(), descriptors) << "the first write left a descriptor open";
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(testsupport::openDescriptors(), descriptors) << "the append left a descriptor open";
}

// One descriptor is all the writer needs, for the file it makes and for one it appends to: under a
// limit that leaves room for one more, every record is written.
TEST(Binfiles, OneFreeDescriptorIsEnough) {
    testsupport::ScratchDir scratch;
    const int status = inChild([&] {
        const int lowest = dup(STDIN_FILENO);
        close(lowest);
        const rlimit limit{static_cast<rlim_t>(lowest) + 1, static_cast<rlim_t>(lowest) + 1};
        if (lowest < 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return SETUP_FAILED;
        }
        const bool made = writeScore(ZERO_RECORD, PATH);
        const bool appended = writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH);
        return made && appended ? WROTE : REFUSED;
    });
    EXPECT_EQ(status, WROTE);
    EXPECT_EQ(readScore(PATH), ZERO_RECORD + "0,1,2,3,4,5,6,7,8,9\n");
}

// Any write bit makes the file writable, not only the owner's: a score file shared through its
// group or with everyone still gets the entry, and keeps its mode.
TEST(Binfiles, AWriteBitOfTheGroupOrOthersAloneIsEnough) {
    if (geteuid() != 0) {
        // Without root the owner's bits alone decide for the owner, whatever the others'.
        GTEST_SKIP() << "needs root, whom only the mode's write bits hold back";
    }
    struct Case {
        const char* what;
        std::filesystem::perms mode;
    };
    const Case cases[] = {
        {"its owner", std::filesystem::perms(0644)},
        {"only its group", std::filesystem::perms(0464)},
        {"only others", std::filesystem::perms(0446)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, firstFile());
        std::filesystem::permissions(PATH, c.mode);
        EXPECT_TRUE(writeScore(ZERO_RECORD, PATH));
        EXPECT_EQ(readScore(PATH), ZERO_RECORD + ZERO_RECORD);
        EXPECT_EQ(modeOf(PATH), c.mode);
    }
}

TEST(Binfiles, AppendsWhereTheFileStandsAndKeepsItsMode) {
    testsupport::ScratchDir scratch;
    std::filesystem::create_directory("elsewhere");

    // A link stays a link, and its target gets the entry.
    writeBytes("elsewhere/kept.bin", firstFile());
    std::filesystem::create_symlink("elsewhere/kept.bin", PATH);
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_TRUE(std::filesystem::is_symlink(PATH));
    EXPECT_EQ(readScore("elsewhere/kept.bin"), ZERO_RECORD + ZERO_RECORD);
    std::filesystem::remove(PATH);

    // A link to a file not yet made makes it there.
    std::filesystem::create_symlink("elsewhere/new.bin", PATH);
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_TRUE(std::filesystem::is_symlink(PATH));
    EXPECT_EQ(readBytes("elsewhere/new.bin"), firstFile());
    std::filesystem::remove(PATH);

    // A private file stays private.
    writeBytes(PATH, firstFile());
    std::filesystem::permissions(PATH, std::filesystem::perms(0600));
    ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
    EXPECT_EQ(modeOf(PATH), std::filesystem::perms(0600));
    EXPECT_EQ(readScore(PATH), ZERO_RECORD + ZERO_RECORD);

    EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", "elsewhere", PATH}));
    EXPECT_EQ(namesIn("elsewhere"), (std::set<std::string>{"kept.bin", "new.bin"}));
}

// A strict umask takes the write bit, or more, from the file that the first game makes; the writer
// gives its owner read and write back before the file appears at its path, so that every later
// game appends to it. A file that the player made read-only under the same umask stays refused and
// as it was.
TEST(Binfiles, StrictUmaskLeavesTheWriterAFileItCanAppendTo) {
    struct Case {
        const char* what;
        mode_t umask;
        std::filesystem::perms made;
    };
    const Case cases[] = {
        {"no write bit for anyone", 0222, std::filesystem::perms(0644)},
        {"no bit at all", 0777, std::filesystem::perms(0600)},
    };
    for (const Case& c : cases) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (throughLink ? ", through a link to a file not yet made" : ""));
            testsupport::ScratchDir scratch;
            const std::string made = throughLink ? "elsewhere.bin" : PATH;
            if (throughLink) {
                std::filesystem::create_symlink(made, PATH);
            }
            const mode_t previous = umask(c.umask);
            const bool first = writeScore(ZERO_RECORD, PATH);
            const bool second = writeScore("0,1,2,3,4,5,6,7,8,9\n", PATH);
            // The writer does not touch the umask, which another thread's files depend on.
            EXPECT_EQ(umask(previous), c.umask);
            EXPECT_TRUE(first);
            EXPECT_TRUE(second);
            EXPECT_EQ(readScore(PATH), ZERO_RECORD + "0,1,2,3,4,5,6,7,8,9\n");
            EXPECT_EQ(modeOf(made), c.made);
        }
    }

    testsupport::ScratchDir scratch;
    const mode_t previous = umask(0222);
    writeBytes(PATH, firstFile());
    const bool wrote = writeScore(ZERO_RECORD, PATH);
    umask(previous);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(modeOf(PATH), std::filesystem::perms(0444));
    EXPECT_EQ(readBytes(PATH), firstFile());
}

TEST(Binfiles, StrayNamesBesideTheFileAreNeitherFollowedNorLeftBehind) {
    const std::string stray = std::string(PATH) + ".tmp";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to an unrelated file", [&] { std::filesystem::create_symlink("unrelated.txt", stray); }},
        {"a folder", [&] { std::filesystem::create_directory(stray); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes("unrelated.txt", {'k', 'e', 'e', 'p'});
        c.make();
        ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
        ASSERT_TRUE(writeScore(ZERO_RECORD, PATH));
        EXPECT_EQ(readScore(PATH), ZERO_RECORD + ZERO_RECORD);
        EXPECT_EQ(readBytes("unrelated.txt"), (Bytes{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", "unrelated.txt", stray, PATH}));
    }
}

// A write that the file-size limit cuts short takes back what it put down. A file too short for a
// count, which holds no record, may be left with the count 0, which holds none either.
TEST(Binfiles, WriteCutShortLeavesEveryOldRecord) {
    struct Case {
        const char* what;
        Bytes old;
        rlim_t limit;  // the largest file size the writer may make
        Bytes after;
    };
    const Case cases[] = {
        {"the entry cut in the middle", firstFile(), 40, firstFile()},
        {"no room for the entry at all", firstFile(), 37, firstFile()},
        {"only the count fits", Bytes(8, 0xFF), 12, Bytes(8, 0xFF)},
        {"a file too short for a count", {0x01, 0x02, 0x03}, 20, fileOf({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, c.old);
        const int status = inChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return SETUP_FAILED;
            }
            return writeStatus(ZERO_RECORD, PATH);
        });
        EXPECT_EQ(status, REFUSED);
        EXPECT_EQ(readBytes(PATH), c.after);
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", PATH}));
    }
}

// A lock that another process keeps must not keep the game from ending: the writer waits for it
// 3 seconds at most, or until a termination signal comes during the wait, and then appends
// without it. The signal that ended the game, taken by the main loop before the record is written,
// leaves the wait as it is.
TEST(Binfiles, LockHeldElsewhereDelaysTheRecordBoundedlyAndKeepsIt) {
    struct Case {
        const char* what;
        // Sent by the lock's holder during the wait.
        int signal;
        // Raised, and taken as the main loop takes it, before the append.
        int endedTheGame;
        // The time the append takes, in milliseconds: the bound of the wait, or well below it.
        long atLeast;
        long below;
    };
    const Case cases[] = {
        {"held past the wait", 0, 0, 3000, 6000},
        {"SIGTERM during the wait", SIGTERM, 0, 0, 2500},
        {"SIGINT during the wait", SIGINT, 0, 0, 2500},
        {"SIGHUP during the wait", SIGHUP, 0, 0, 2500},
        {"SIGXCPU during the wait", SIGXCPU, 0, 0, 2500},
        {"SIGTERM that ended the game", 0, SIGTERM, 3000, 6000},
    };
    const std::string record = "0,1,2,3,4,5,6,7,8,9\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir scratch;
        writeBytes(PATH, firstFile());
        const int status = inChild([&] {
            // Caught as the engine catches them while the record is written, even where the test
            // runner was started with one of them ignored.
            for (const int sig : {c.signal, c.endedTheGame}) {
                if (sig != 0) {
                    signal(sig, SIG_DFL);
                }
            }
            Process::catchTermination();
            if (c.endedTheGame != 0 && (raise(c.endedTheGame) != 0 || !Process::takeTermination())) {
                return SETUP_FAILED;
            }
            const LockHolder holder(PATH, c.signal, getpid());
            if (!holder.holds()) {
                return SETUP_FAILED;
            }
            const auto start = std::chrono::steady_clock::now();
            const bool wrote = writeScore(record, PATH);
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            Process::releaseTermination();
            EXPECT_TRUE(wrote);
            EXPECT_GE(took, c.atLeast);
            EXPECT_LT(took, c.below);
            return WROTE;
        });
        EXPECT_EQ(status, WROTE);
        EXPECT_EQ(readScore(PATH), ZERO_RECORD + record);
    }
}

// Games that end at once all keep their record, also where they race to make the file; and the
// file that they make gets its mode without the process's umask changing under another thread.
TEST(Binfiles, GamesEndingAtOnceKeepEveryRecord) {
    const int writers = 8;
    const mode_t umaskBefore = umask(022);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::ScratchDir scratch;
        // Most rounds start with no file, so the writers also race to make it.
        const bool fileThere = round % 4 == 3;
        if (fileThere) {
            writeBytes(PATH, firstFile());
        }
        std::promise<void> go;
        const std::shared_future<void> released = go.get_future().share();
        std::vector<std::thread> threads;
        std::vector<std::string> records;
        for (int w = 0; w < writers; ++w) {
            records.push_back("0," + std::to_string(round) + "," + std::to_string(w) + ",0,0,0,0,0,0,0\n");
        }
        bool wrote[writers] = {};
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                released.wait();
                wrote[w] = writeScore(records[static_cast<std::size_t>(w)], PATH);
            });
        }
        go.set_value();
        for (std::thread& t : threads) {
            t.join();
        }
        for (int w = 0; w < writers; ++w) {
            EXPECT_TRUE(wrote[w]) << "writer " << w;
        }
        if (fileThere) {
            records.push_back(ZERO_RECORD);
        }
        std::vector<std::string> found;
        std::istringstream texts(readScore(PATH));
        for (std::string line; std::getline(texts, line);) {
            found.push_back(line + "\n");
        }
        std::sort(records.begin(), records.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, records);
        const mode_t now = umask(022);
        EXPECT_EQ(now, 022);
        EXPECT_EQ(modeOf(PATH), std::filesystem::perms(0644));
        EXPECT_EQ(namesIn("."), (std::set<std::string>{"res", PATH}));
    }
    umask(umaskBefore);
}

TEST(Binfiles, FolderThePlayerCannotWriteStillGetsTheEntry) {
    testsupport::ScratchDir scratch;
    const bool root = geteuid() == 0;
    // Others may pass through the scratch folder; only the shared one below is closed to them.
    std::filesystem::permissions(scratch.path(), std::filesystem::perms(0755));
    std::filesystem::create_directory("shared");
    const std::string writable = scratch.file("shared/results.bin");
    const std::string unreadable = scratch.file("shared/writeOnly.bin");
    writeBytes(writable, firstFile());
    writeBytes(unreadable, firstFile());
    std::filesystem::permissions(writable, std::filesystem::perms(0666));
    std::filesystem::permissions(unreadable, std::filesystem::perms(0222));
    std::filesystem::permissions("shared", std::filesystem::perms(0555));
    if (!root && access("shared", W_OK) == 0) {
        std::filesystem::permissions("shared", std::filesystem::perms(0755));
        GTEST_SKIP() << "not root, and this process can write to a folder of mode 0555";
    }
    const auto asPlayer = [&](const std::string& path) {
        return inChild([&] {
            if (root && !becomeNobody()) {
                return SETUP_FAILED;
            }
            return writeStatus(ZERO_RECORD, path);
        });
    };

    // A writable file in a folder the player cannot write to gets its entry.
    EXPECT_EQ(asPlayer(writable), WROTE);
    EXPECT_EQ(readScore(writable), ZERO_RECORD + ZERO_RECORD);
    // A file the player may write but not read is left as it is.
    if (root || access(unreadable.c_str(), R_OK) != 0) {
        EXPECT_EQ(asPlayer(unreadable), REFUSED);
        std::filesystem::permissions(unreadable, std::filesystem::perms(0644));
        EXPECT_EQ(readBytes(unreadable), firstFile());
    }
    EXPECT_EQ(namesIn("shared"), (std::set<std::string>{"results.bin", "writeOnly.bin"}));
    std::filesystem::permissions("shared", std::filesystem::perms(0755));
}

TEST(Binfiles, LargeFileIsNotHeldInMemory) {
    testsupport::ScratchDir scratch;
    // A sparse file of a quarter of a gigabyte: the all-zero entry, then one whose text and
    // checksum fill the rest, so the walk to the end of the counted entries must step over it.
    const std::uintmax_t size = 256u << 20;
    Bytes head = concat(fieldBytes(2), zeroEntry());
    head = concat(head, fieldBytes(size - head.size() - 8 - 1));
    writeBytes(PATH, head);
    std::filesystem::resize_file(PATH, size);
    const int status = inChild([] {
        rusage before{};
        rusage after{};
        getrusage(RUSAGE_SELF, &before);
        const int wrote = writeStatus(ZERO_RECORD, PATH);
        getrusage(RUSAGE_SELF, &after);
        const long grownKiB = after.ru_maxrss - before.ru_maxrss;
        return wrote == WROTE && grownKiB < 32 * 1024 ? WROTE : REFUSED;
    });
    EXPECT_EQ(status, WROTE);
    ASSERT_EQ(std::filesystem::file_size(PATH), size + zeroEntry().size());
    std::ifstream in(PATH, std::ios::binary);
    Bytes start(head.size());
    in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, concat(fieldBytes(3), Bytes(head.begin() + 8, head.end())));
    Bytes tail(zeroEntry().size());
    in.seekg(static_cast<std::streamoff>(size));
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    EXPECT_EQ(tail, zeroEntry());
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

// ---------------------------------------------------------------------------------------------
// The reader reads the score file through the gate of every file read by name: only a regular
// file, and at most 64 MiB of it.

namespace {

const std::uintmax_t SCORE_READ_LIMIT = 64u << 20;

struct UnreadableScoreFile {
    const char* name;
    bool (*make)();
};

void PrintTo(const UnreadableScoreFile& c, std::ostream* os) { *os << c.name; }

class ScoreFileReader : public ::testing::TestWithParam<UnreadableScoreFile> {
protected:
    void SetUp() override { ASSERT_TRUE(GetParam().make()) << "cannot make " << GetParam().name; }

    testsupport::ScratchDir scratch;
};

// Whether readScore gives nothing and says so, as for a missing file.
bool readAsAProblem() {
    testsupport::CaptureStdout out;
    return readScore(PATH).empty() && out.take() == "problem with file\n";
}

}  // namespace

TEST_P(ScoreFileReader, TakesWhatIsNoRegularFileOfItsSizeForAProblemAtOnce) {
    // A plain open of the FIFO waits for a writer for good, and /dev/zero reads one text without
    // end: in a child, whose deadline and address space end either.
    const int child = testsupport::inChildWithin(10000, [] {
        testsupport::limitAddressSpace(std::size_t{256} << 20);
        return readAsAProblem() ? 0 : 1;
    });
    EXPECT_EQ(child, 0) << (child == testsupport::CHILD_HUNG      ? "the read hung"
                            : child == testsupport::CHILD_FAILED  ? "the read ran out of memory"
                            : child == testsupport::CHILD_ABORTED ? "the read crashed"
                                                                  : "");
    if (child == 0) {
        const int before = testsupport::openDescriptors();
        EXPECT_TRUE(readAsAProblem());
        EXPECT_EQ(testsupport::openDescriptors(), before) << "readScore left a descriptor open";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScoreFileReader,
    ::testing::Values(UnreadableScoreFile{"Fifo", [] { return mkfifo(PATH, 0644) == 0; }},
                      UnreadableScoreFile{"LinkToDevZero", [] { return symlink("/dev/zero", PATH) == 0; }},
                      UnreadableScoreFile{"OverItsBound",
                                          [] {
                                              writeBytes(PATH, firstFile());
                                              std::error_code ec;
                                              std::filesystem::resize_file(PATH, SCORE_READ_LIMIT + 1, ec);
                                              return !ec;
                                          }}),
    [](const ::testing::TestParamInfo<UnreadableScoreFile>& info) { return std::string(info.param.name); });
