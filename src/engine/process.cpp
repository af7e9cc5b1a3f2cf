#include "process.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "regularFile.h"

namespace {

const int TERMINATION_SIGNALS[] = {SIGHUP, SIGINT, SIGTERM, SIGXCPU};
constexpr std::size_t SIGNAL_COUNT = std::size(TERMINATION_SIGNALS);

// Lock-free, so that the handler may set it and any thread read it.
std::atomic<int> terminationPending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler sets the request");
std::atomic<void (*)()> requestHook{nullptr};

// The action each signal had before catchTermination, where it put its own.
struct sigaction previousActions[SIGNAL_COUNT];
bool caught[SIGNAL_COUNT] = {};

extern "C" void onTermination(int) {
    terminationPending.store(1);
    if (void (*hook)() = requestHook.load()) {
        hook();
    }
}

}  // namespace

void Process::prepare() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free descriptor is this one, since those below it are open by now.
        FileDescriptor null = openFile("/dev/null", O_RDWR);
        if (null.get() == stream) {
            // A standard stream, unlike the program's own files, is handed on to what it starts.
            ::fcntl(null.release(), F_SETFD, 0);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void Process::catchTermination(void (*onRequest)()) {
    requestHook.store(onRequest);
    for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction current;
        if (caught[i] || sigaction(TERMINATION_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = onTermination;
        sigemptyset(&action.sa_mask);
        // The loop takes the request between frames and the watchdog wakes on its own, so no call
        // needs to fail with EINTR for the request to be seen; SDL and the libraries under it keep
        // the restarted calls they were written for.
        action.sa_flags = SA_RESTART;
        caught[i] = sigaction(TERMINATION_SIGNALS[i], &action, &previousActions[i]) == 0;
    }
}

void Process::releaseTermination() {
    for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
        if (caught[i]) {
            sigaction(TERMINATION_SIGNALS[i], &previousActions[i], nullptr);
            caught[i] = false;
        }
    }
    requestHook.store(nullptr);
    terminationPending.store(0);
}

bool Process::terminationRequested() { return terminationPending.load() != 0; }

// One exchange: a signal between a read and a separate clear would be lost.
bool Process::takeTermination() { return terminationPending.exchange(0) != 0; }
