#pragma once

#include <chrono>

// A thread that ends the process when it has not ended within a bound of being asked to: of a
// termination signal, or of the main loop's return, since the tear-down after it can block on a
// stalled display as a frame can. It runs nothing of its own on the main thread's behalf but the
// function it is started with.
class Watchdog {
public:
    Watchdog() = delete;

    // How long the process has from a request to its end, unless setBound changed it.
    static constexpr std::chrono::milliseconds BOUND{5000};

    // Starts the thread, with every signal blocked in it; overdue is called on that thread once
    // the bound has passed since the earliest request still standing, and must end the process.
    // False when the thread cannot be made.
    static bool start(void (*overdue)());
    // Forgets the requests and ends the thread; nothing when it is not running. Waits for an
    // overdue call under way, which ends the process.
    static void stop();
    // A termination signal came: async-signal-safe, for the signal handler.
    static void signalled();
    // The main loop returned: the process is to end within the bound from now.
    static void loopReturned();
    // The main loop runs again: forgets its return, not a signal.
    static void loopStarted();
    // The bound of the requests that come from now on.
    static void setBound(std::chrono::milliseconds bound);
};
