#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "fileDescriptor.h"

// The one way the program opens a file by name, and the one way it reads a whole file by name
// (settings, word lists, pictures, the font, the score file). No open waits for a FIFO's writer
// or for a device, as a plain open of one can for good, and a whole read stops at its bound, so
// that a file of any size, or one that reads on without end, costs no more than the bound. What
// this does not guard against: a regular file whose reads block (a stalled network mount) blocks
// its open or its read as it would any other.

// The file at path opened with flags, without waiting for a FIFO's writer or a device
// (O_NONBLOCK), never making a terminal the process's controlling terminal (O_NOCTTY), never
// left open in a child after exec (O_CLOEXEC); empty, with errno set, on failure.
FileDescriptor openFile(const char* path, int flags, mode_t mode = 0);

// A descriptor open for reading on the regular file at path, following links; empty, with
// nothing left open, when the path cannot be opened or names anything else.
FileDescriptor openRegularFile(const char* path);

// The bytes of the regular file at path; none when it cannot be opened or read, names anything
// but a regular file, or holds more than limit bytes (a file that grows without end, as some
// files of /proc do, is read no further than that). Never holds more than limit + 1 bytes of it.
std::optional<std::string> readRegularFile(const char* path, std::size_t limit);
