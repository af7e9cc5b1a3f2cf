#pragma once

// What the program asks of its process, whatever started it: standard streams that are open, and
// signals that end the game in order instead of killing it.
class Process {
public:
    Process() = delete;

    // The first thing the program does: opens /dev/null on each of the standard descriptors 0, 1
    // and 2 that is closed (so that no file or display connection opened later takes its place and
    // receives the diagnostic lines), and ignores SIGPIPE and SIGXFSZ for good, so that a closed
    // output pipe or a file-size limit makes a write fail instead of ending the process.
    static void prepare();

    // Until releaseTermination, SIGHUP, SIGINT, SIGTERM and SIGXCPU (a soft CPU-time limit) only
    // record that the program is asked to end, and call onRequest, which must be async-signal-safe,
    // when it is given; each that is ignored when this runs (as nohup ignores the hangup) stays
    // ignored. Interrupted calls are restarted, as they were before.
    static void catchTermination(void (*onRequest)() = nullptr);
    // Puts back the actions that catchTermination found, and forgets a request not yet taken.
    static void releaseTermination();
    // Whether such a signal came since the last takeTermination.
    static bool terminationRequested();
    // The same, and forgets it; a signal that comes meanwhile is taken by the next call.
    static bool takeTermination();
};
