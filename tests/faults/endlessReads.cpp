/*
 * Makes reads of one armed regular file go on past its end. readOnPast records the file's device,
 * inode and byte budget, and the replacement read() checks each descriptor against them. When the
 * real read of an armed file hits its end, the buffer is filled with '~' up to the budget. In
 * WITHOUT_END mode, the read fails with EIO once that budget is spent. Every byte of an armed file
 * that a read returns adds to bytesGiven.
 */
#include "endlessReads.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// How far WITHOUT_END reads on.
constexpr std::uintmax_t CEILING = std::uintmax_t{64} << 20;

struct State {
    bool armed = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::uintmax_t left = 0;  // what is still to come past the end
    bool withoutEnd = false;
    std::uintmax_t given = 0;
};

State state;

// A failing fstat counts as unarmed.
bool isArmed(int fd) {
    struct stat st;
    return state.armed && fstat(fd, &st) == 0 && st.st_dev == state.device && st.st_ino == state.inode;
}

}  // namespace

namespace endlessreads {

bool readOnPast(const char* path, std::uintmax_t more) {
    state = State();
    struct stat st;
    if (stat(path, &st) != 0) {
        return false;
    }
    state.armed = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.withoutEnd = more == WITHOUT_END;
    state.left = state.withoutEnd ? CEILING : more;
    return true;
}

std::uintmax_t bytesGiven() { return state.given; }

}  // namespace endlessreads

extern "C" {

// Forwards to the next definition, the library's (or a sanitizer's wrapper of it).
ssize_t read(int fd, void* data, std::size_t size) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, void*, std::size_t)>(dlsym(RTLD_NEXT, "read"));
    if (!isArmed(fd)) {
        return real(fd, data, size);
    }
    ssize_t n = real(fd, data, size);
    // A zero-size read passes through as it came.
    if (n == 0 && size > 0) {
        if (state.left == 0 && state.withoutEnd) {
            errno = EIO;
            return -1;
        }
        // With size 4096 and 100 left, this gives 100 '~' bytes and leaves 0, so the next read
        // ends the file.
        n = static_cast<ssize_t>(std::min<std::uintmax_t>(size, state.left));
        std::memset(data, '~', static_cast<std::size_t>(n));
        state.left -= static_cast<std::uintmax_t>(n);
    }
    if (n > 0) {
        state.given += static_cast<std::uintmax_t>(n);
    }
    return n;
}

}  // extern "C"
