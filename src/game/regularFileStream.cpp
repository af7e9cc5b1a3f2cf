/*
 * Wraps a descriptor from openRegularFile in a block-buffered streambuf, so the istream reads it
 * with its usual operations and reports failure when nothing was opened.
 */
#include "regularFileStream.h"

#include <unistd.h>

#include <cerrno>

#include "regularFile.h"

RegularFileStream::RegularFileStream(const char* path) : std::istream(nullptr), buffer(openRegularFile(path)) {
    // The buffer is made after the stream's base, so it is handed over only now.
    rdbuf(&buffer);
    if (!buffer.isOpen()) {
        setstate(std::ios::failbit);
    }
}

RegularFileStream::~RegularFileStream() = default;

RegularFileStream::Buffer::~Buffer() {
    if (fd >= 0) {
        ::close(fd);
    }
}

RegularFileStream::Buffer::int_type RegularFileStream::Buffer::underflow() {
    if (fd < 0) {
        return traits_type::eof();
    }
    ssize_t n;
    do {
        n = ::read(fd, block, sizeof(block));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return traits_type::eof();
    }
    setg(block, block, block + n);
    return traits_type::to_int_type(block[0]);
}
