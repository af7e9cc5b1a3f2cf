#pragma once

// Runs writers of the score file on threads of their own, one file call at a time, in every order
// in which their calls can interleave: a test of what the writers guarantee one another whatever
// the order, as the fault layer tests what a crash leaves. Orders that differ only in the order of
// two calls that commute (two reads, or a read and a write of other bytes) end alike, so one of each
// class of them is run (sleep sets, with commuting judged on the bytes and the size each call
// touches in the state it is made in).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scoreFiles.h"

namespace interleavings {

struct Writer {
    std::string record;
    // Whether it gets the file's lock (waiting while another writer holds it) or no lock at all,
    // as where the file system has no lock service.
    bool locked;
};

struct Tally {
    // The orders run to their end, and those of them in which the writer of that index reported
    // its record as not saved.
    std::size_t orders = 0;
    std::vector<std::size_t> refused;
};

// Runs every order of the writers' writeScore(record, path), each order on a file that holds start
// at first. Their flushes only count (the writes land in order anyway). After each call that
// changed the file, afterCall gets its bytes; after each order, afterOrder gets what each writer
// returned. A check that fails should record a failure and return false: the exploration then
// stops, as it does on an order that could not be run.
Tally explore(const std::string& path, const scorefiles::Bytes& start, const std::vector<Writer>& writers,
              const std::function<bool(const scorefiles::Bytes& file)>& afterCall,
              const std::function<bool(const std::vector<bool>& saved)>& afterOrder);

}  // namespace interleavings
