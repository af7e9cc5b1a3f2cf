#pragma once

#include <istream>
#include <streambuf>

// Reads the file at path as std::ifstream would, but only when it is a regular file: it is
// opened by openRegularFile, so a FIFO or a device at the path cannot block the game. Anything
// else at the path, or nothing, gives a stream that is not open, in a failed state and empty.
class RegularFileStream : public std::istream {
public:
    explicit RegularFileStream(const char* path);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    // Whether the path named a regular file that could be opened.
    bool isOpen() const { return buffer.isOpen(); }

private:
    // Reads the descriptor, which it owns, a block at a time.
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int fd) : fd(fd) {}
        ~Buffer() override;
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;

        bool isOpen() const { return fd >= 0; }

    protected:
        // The next block; the end of the file at its end or at a read error, as std::filebuf.
        int_type underflow() override;

    private:
        int fd;
        char block[4096];
    };

    Buffer buffer;
};
