#include "regularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

const int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

const std::size_t READ_BLOCK = 64 * 1024;

}  // namespace

FileDescriptor openFile(const char* path, int flags, mode_t mode) {
    return FileDescriptor(::open(path, flags | OPEN_FLAGS, mode));
}

FileDescriptor openRegularFile(const char* path) {
    // The check goes on the descriptor, so nothing can be put at the path between it and the read.
    FileDescriptor fd = openFile(path, O_RDONLY);
    struct stat st;
    if (!fd.regularFile(st)) {
        return FileDescriptor();
    }
    return fd;
}

std::optional<std::string> readRegularFile(const char* path, std::size_t limit) {
    const FileDescriptor fd = openFile(path, O_RDONLY);
    struct stat st;
    if (!fd.regularFile(st) || static_cast<std::uintmax_t>(st.st_size) > limit) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    // The size that fstat gives is only a hint: a file may grow while it is read, and some
    // report 0 whatever they hold.
    for (;;) {
        // One byte past the limit tells a file over it; counted so that no limit wraps.
        const std::size_t left = limit - bytes.size();
        const std::size_t room = left >= READ_BLOCK ? READ_BLOCK : left + 1;
        const std::size_t held = bytes.size();
        bytes.resize(held + room);
        const ssize_t n = ::read(fd.get(), bytes.data() + held, room);
        if (n < 0 && errno == EINTR) {
            bytes.resize(held);
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        bytes.resize(held + static_cast<std::size_t>(n));
        if (n == 0) {
            return bytes;
        }
        if (bytes.size() > limit) {
            return std::nullopt;
        }
    }
}
