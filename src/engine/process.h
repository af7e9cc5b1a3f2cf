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
    // record that the program is asked to end; each that is ignored when this runs (as nohup
    // ignores the hangup) stays ignored.
    static void catchTermination();
    // Puts back the actions that catchTermination found, and forgets a request not yet taken.
    static void releaseTermination();
    // Whether such a signal came since the last takeTermination.
    static bool terminationRequested();
    // The same, and forgets it.
    static bool takeTermination();
};
