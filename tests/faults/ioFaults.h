#pragma once

// Faults injected into the file calls that this test program makes, for paths that no real disk
// takes on demand. Every call of the program goes to the real function unless a fault is armed.

#include <sys/types.h>

#include <cstddef>

namespace iofaults {

// WRITE is write on a descriptor above the standard streams: the score file's, never the test's output.
enum class Call { PREAD, PWRITE, WRITE, FTRUNCATE, FSYNC, FLOCK };

// From now on, the nth call (counted from 1) of that kind fails with the error (EIO unless named).
// An armed pwrite or write of two bytes or more first writes half of them (rounded down) for real
// and reports them, and the pwrite or write after it fails: a write that stops part way; an armed
// one of one byte fails at once. Any earlier fault is disarmed.
void arm(Call call, int nth, int error = 0);
// From now on, the program's pwrites and writes put down only their first bytes bytes in all, as a
// power cut would: the one that would go past them puts down what is left of them and fails with
// EIO, and every pwrite, write, ftruncate and fsync after it fails with EIO and reaches nothing. Before it an
// fsync succeeds without reaching the disk: in this model the writes land in order anyway, and a
// real flush would cost the run a disk's time for each. Any earlier fault is disarmed.
void cutPowerAfter(std::size_t bytes);
// No fault from now on.
void disarm();
// Whether the armed fault, or the power cut, has struck since it was armed.
bool struck();
// Calls of that kind since the last arm or disarm.
int calls(Call call);

// From now on, each of the calls above waits this long before it goes to the disk, as slow storage
// would (0: none). Disarming leaves it as it is.
void slowDown(unsigned microseconds);

// One file call of the program's as it is about to be made: its kind, and the bytes it names (a
// cut names the length it cuts to as its offset; an append, which goes to the end, its length).
struct FileCall {
    enum Kind { SIZE, READ, APPEND, WRITE, CUT, FLUSH, LOCK } kind;
    off_t offset;
    std::size_t length;
};
// Called on the calling thread before each fstat, pread, pwrite, write past the standard streams,
// ftruncate, fsync and flock of the program's, before any armed fault. For a flock its result
// stands in for the call: 0 takes the lock, a positive errno value fails it with that error; for an
// fsync, 0 counts it as done without reaching the disk; -1 makes the real call, and for the others
// it is not looked at. Null: no hook.
using Hook = int (*)(const FileCall& call);
void setHook(Hook hook);

}  // namespace iofaults
