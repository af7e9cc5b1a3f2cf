#include "regularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

const int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

const std::size_t READ_BLOCK = 64 * 1024;

// The buffer's next size, for a file that holds more than fstat gave: doubled, so that the bytes
// are copied no more than twice over in all, but never past most.
std::size_t grown(std::size_t capacity, std::size_t most) {
    const std::size_t more = std::max(capacity, READ_BLOCK);
    return most - capacity > more ? capacity + more : most;
}

}  // namespace

FileDescriptor openFile(const char* path, int flags, mode_t mode) {
    return FileDescriptor(::open(path, flags | OPEN_FLAGS, mode));
}

FileDescriptor openRegularFile(const char* path, std::uintmax_t& size) {
    // The check goes on the descriptor, so nothing can be put at the path between it and the read.
    FileDescriptor fd = openFile(path, O_RDONLY);
    struct stat st;
    if (!fd.regularFile(st)) {
        return FileDescriptor();
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    return fd;
}

bool readOn(const FileDescriptor& fd, std::string& bytes, std::size_t most, std::uintmax_t size) {
    // Room for the file's size and the one byte that tells whether it goes on past it.
    const std::size_t room = size < most ? static_cast<std::size_t>(size) + 1 : most;
    if (bytes.capacity() < room) {
        bytes.reserve(room);
    }
    while (bytes.size() < most) {
        if (bytes.size() == bytes.capacity()) {
            bytes.reserve(grown(bytes.capacity(), most));
        }
        const std::size_t held = bytes.size();
        const std::size_t wanted = std::min({READ_BLOCK, bytes.capacity() - held, most - held});
        bytes.resize(held + wanted);
        const ssize_t n = ::read(fd.get(), bytes.data() + held, wanted);
        bytes.resize(held + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            // The size was none (a file of /proc gives 0), or the file changed while it was read.
            if (bytes.capacity() > bytes.size() + 1) {
                bytes.shrink_to_fit();
            }
            return true;
        }
    }
    return true;
}

std::optional<std::string> readRegularFile(const char* path, std::size_t limit) {
    std::uintmax_t size = 0;
    const FileDescriptor fd = openRegularFile(path, size);
    if (!fd.valid() || size > limit) {
        return std::nullopt;
    }
    // One byte past the limit tells a file over it; counted so that no limit wraps.
    const std::size_t most = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
    std::string bytes;
    if (!readOn(fd, bytes, most, size) || bytes.size() > limit) {
        return std::nullopt;
    }
    return bytes;
}
