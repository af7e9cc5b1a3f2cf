#include "fileDescriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        reset();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor() { reset(); }

void FileDescriptor::reset() {
    // Linux frees the descriptor even when close reports EINTR, so it is never closed twice.
    if (fd >= 0) {
        ::close(std::exchange(fd, -1));
    }
}

int FileDescriptor::release() { return std::exchange(fd, -1); }

bool FileDescriptor::regularFile(struct stat& st) const {
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}
