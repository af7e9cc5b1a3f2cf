#include "ioFaults.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <cstddef>

// Defined here, these take the place of the C library's functions for the whole program; each
// forwards to the next definition, the library's (or a sanitizer's wrapper of it).
namespace {

struct State {
    iofaults::Call call = iofaults::Call::PREAD;
    int nth = 0;  // 0: nothing armed
    int error = EIO;  // what the armed call fails with
    bool struck = false;
    bool failNextWrite = false;
    bool cutting = false;       // a power cut is armed
    std::size_t budget = 0;     // the bytes that may still be put down before it
    bool powerOff = false;      // it has struck: nothing reaches the file any more
    int calls[6] = {};
};

State state;
iofaults::Hook hook = nullptr;
unsigned delay = 0;

int announce(iofaults::FileCall::Kind kind, off_t offset = 0, std::size_t length = 0) {
    if (delay > 0) {
        const timespec pause{0, static_cast<long>(delay) * 1000};
        nanosleep(&pause, nullptr);
    }
    return hook != nullptr ? hook(iofaults::FileCall{kind, offset, length}) : -1;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Counts the call and tells whether the armed fault strikes it.
bool strikes(iofaults::Call call) {
    const int n = ++state.calls[static_cast<int>(call)];
    if (state.nth == 0 || state.struck || call != state.call || n != state.nth) {
        return false;
    }
    state.struck = true;
    return true;
}

// Counts the call and tells whether a power cut keeps it from the file.
bool powerIsOff(iofaults::Call call) {
    ++state.calls[static_cast<int>(call)];
    if (state.powerOff) {
        errno = EIO;
    }
    return state.powerOff;
}

}  // namespace

namespace iofaults {

void arm(Call call, int nth, int error) {
    state = State();
    state.call = call;
    state.nth = nth;
    if (error != 0) {
        state.error = error;
    }
}

void cutPowerAfter(std::size_t bytes) {
    state = State();
    state.cutting = true;
    state.budget = bytes;
}

void disarm() { state = State(); }

bool struck() { return state.struck; }

int calls(Call call) { return state.calls[static_cast<int>(call)]; }

void setHook(Hook h) { hook = h; }

void slowDown(unsigned microseconds) { delay = microseconds; }

}  // namespace iofaults

namespace {

// A write of the program's (pwrite, or write past the standard streams) under the armed fault or
// the power cut; real puts down the first n bytes of it.
template <typename Real>
ssize_t faultyWrite(iofaults::Call call, std::size_t size, Real real) {
    if (state.cutting) {
        if (powerIsOff(call)) {
            return -1;
        }
        if (size <= state.budget) {
            state.budget -= size;
            return real(size);
        }
        if (state.budget > 0) {
            static_cast<void>(real(state.budget));
        }
        state.powerOff = true;
        state.struck = true;
        errno = EIO;
        return -1;
    }
    if (state.failNextWrite) {
        state.failNextWrite = false;
        ++state.calls[static_cast<int>(call)];
        errno = state.error;
        return -1;
    }
    if (strikes(call)) {
        const std::size_t half = size / 2;
        if (half > 0) {
            state.failNextWrite = true;
            return real(half);
        }
        errno = state.error;
        return -1;
    }
    return real(size);
}

}  // namespace

extern "C" {

int fstat(int fd, struct stat* st) {
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    announce(iofaults::FileCall::SIZE);
    return real(fd, st);
}

ssize_t pread(int fd, void* data, std::size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, std::size_t, off_t)>("pread");
    announce(iofaults::FileCall::READ, offset, size);
    if (strikes(iofaults::Call::PREAD)) {
        errno = state.error;
        return -1;
    }
    return real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
    announce(iofaults::FileCall::WRITE, offset, size);
    return faultyWrite(iofaults::Call::PWRITE, size, [&](std::size_t n) { return real(fd, data, n, offset); });
}

ssize_t write(int fd, const void* data, std::size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
    if (fd <= 2) {
        return real(fd, data, size);
    }
    announce(iofaults::FileCall::APPEND, 0, size);
    return faultyWrite(iofaults::Call::WRITE, size, [&](std::size_t n) { return real(fd, data, n); });
}

int ftruncate(int fd, off_t length) {
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    announce(iofaults::FileCall::CUT, length);
    if (state.cutting) {
        return powerIsOff(iofaults::Call::FTRUNCATE) ? -1 : real(fd, length);
    }
    if (strikes(iofaults::Call::FTRUNCATE)) {
        errno = state.error;
        return -1;
    }
    return real(fd, length);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (announce(iofaults::FileCall::FLUSH) == 0) {
        return 0;
    }
    if (state.cutting) {
        return powerIsOff(iofaults::Call::FSYNC) ? -1 : 0;
    }
    if (strikes(iofaults::Call::FSYNC)) {
        errno = state.error;
        return -1;
    }
    return real(fd);
}

int flock(int fd, int operation) {
    static const auto real = next<int (*)(int, int)>("flock");
    const int decided = announce(iofaults::FileCall::LOCK);
    if (decided >= 0) {
        errno = decided;
        return decided == 0 ? 0 : -1;
    }
    if (strikes(iofaults::Call::FLOCK)) {
        errno = state.error;
        return -1;
    }
    return real(fd, operation);
}

}  // extern "C"
