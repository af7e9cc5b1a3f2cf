#pragma once

// A regular file that reads on past its end, for the gate's bound inside its loop: no file on a
// disk does, and the endless files of /proc stop the gate on a read error first. This test
// program's read() takes the C library's place; every read goes to the real one, and only reads of
// the armed file go on where it ends.

#include <cstdint>

namespace endlessreads {

// For an armed file that reads on for good.
constexpr std::uintmax_t WITHOUT_END = UINTMAX_MAX;

// From now on, the regular file at path (whatever name opens it: it is known by its device and
// inode) reads on past its end for `more` bytes, each '~', then ends; WITHOUT_END reads on until
// 64 MiB past its end, far past any bound of these tests, and then fails with EIO as a failing
// disk would, so that a reader without its bound fails at once instead of filling memory. Any
// earlier file is disarmed. False when path cannot be found.
bool readOnPast(const char* path, std::uintmax_t more);
// The bytes that reads of the armed file have given since it was armed, its own and those past
// its end.
std::uintmax_t bytesGiven();

}  // namespace endlessreads
