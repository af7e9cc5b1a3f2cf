#pragma once

struct stat;

// The one owner of an open file descriptor: it closes the descriptor when it goes, and nothing
// else in the program closes one. Move-only; an empty owner (-1) closes nothing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    // Takes over fd (-1 for none).
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    // Closes the descriptor now; the owner is empty afterwards.
    void reset();
    // Gives the descriptor up unclosed, for one that stays open for the life of the process (a
    // standard stream); the owner is empty afterwards.
    int release();
    // Whether the descriptor is open on a regular file, with what fstat tells of it.
    bool regularFile(struct stat& st) const;

private:
    int fd = -1;
};
