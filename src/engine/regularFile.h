#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fileDescriptor.h"

// The one way the program opens a file by name, and the one way it reads a whole file by name
// (settings, word lists, pictures, the font, the score file). No open waits for a FIFO's writer
// or for a device, as a plain open of one can for good, and a whole read stops one byte past its
// bound, so that a file of any size, or one that reads on without end, costs no more time than
// the bound takes to read and no more room than the bound and that byte. What this does not guard
// against: a regular file whose reads block (a stalled network mount) blocks its open or its read
// as it would any other.

// The file at path opened with flags, without waiting for a FIFO's writer or a device
// (O_NONBLOCK), never making a terminal the process's controlling terminal (O_NOCTTY), never
// left open in a child after exec (O_CLOEXEC); empty, with errno set, on failure.
FileDescriptor openFile(const char* path, int flags, mode_t mode = 0);

// A descriptor open for reading on the regular file at path, following links, with the size that
// fstat gives for it in size; empty, with nothing left open, when the path cannot be opened or
// names anything else.
FileDescriptor openRegularFile(const char* path, std::uintmax_t& size);

// Reads the file open on fd from its offset on, after the bytes of it that bytes holds already,
// until it ends or bytes holds most bytes, a block of 64 KiB at a time; false when a read fails.
// bytes is given room for size (fstat's, which is only a hint) and the one byte that tells whether
// the file goes on past it; only a file that does (one that grows, or one of /proc, which gives 0)
// makes the room grow, doubling, to most bytes at the most. Room for more than the bytes and one
// byte more is given back once the file ends.
bool readOn(const FileDescriptor& fd, std::string& bytes, std::size_t most, std::uintmax_t size);

// The bytes of the regular file at path; none when it cannot be opened or read, names anything
// but a regular file, or holds more than limit bytes (a file that grows without end, as some
// files of /proc do, is read no further than that): the one byte past limit read tells it. Read
// by readOn, so never held in room for more than limit + 1 bytes, nor, once returned, in room for
// more than its size + 1.
std::optional<std::string> readRegularFile(const char* path, std::size_t limit);
