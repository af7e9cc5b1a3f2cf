#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// Standard output that never holds its writer: once installed, what is written to std::cout is
// handed over a whole line at a time to a bounded queue, which a thread of its own writes to
// descriptor 1 in order. A line that finds the queue full is left out rather than waited for, so
// an output that nobody reads (a pager left alone, a terminal paused with Ctrl-S) costs lines and
// nothing else.
class OutputQueue {
public:
    OutputQueue() = delete;

    // What the queue holds at most, in bytes.
    static constexpr std::size_t CAPACITY = 64 * 1024;
    // How long the end of the process waits for the queue to be written.
    static constexpr std::chrono::milliseconds DRAIN_BOUND{1000};

    // Puts the queue behind std::cout, once per process, and has exit write what it holds within
    // DRAIN_BOUND; std::cout stays as it is when the thread cannot be made. For the main thread,
    // the only one that writes to std::cout.
    static void install();
    static bool installed();
    // Hands one line, ended by its line break, to the queue from any thread; without the queue it
    // is written to descriptor 1 at once where that takes it without waiting, else left out.
    static void say(const std::string& line);
    // Waits until everything handed over has been written, or timeout has passed; true in the
    // first case. Any thread; a line std::cout has not ended yet is not handed over by it.
    static bool drain(std::chrono::milliseconds timeout);
    // How many lines were left out since install.
    static std::size_t linesLeftOut();
};
