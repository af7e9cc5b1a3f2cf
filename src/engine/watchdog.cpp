#include "watchdog.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Posted by every request and by stop; made once per process and never destroyed, so that a
// late signal still finds it.
sem_t wake;
std::atomic<bool> wakeMade{false};

std::atomic<bool> signalCame{false};
// Raised at every start and return of the main loop: odd while it has returned.
std::atomic<unsigned> loopState{0};
std::atomic<bool> stopping{false};
std::atomic<long long> boundMs{Watchdog::BOUND.count()};

// The main thread's alone.
pthread_t thread;
bool running = false;
void (*overdueCall)() = nullptr;

// The record's append runs on this thread when it is overdue.
const std::size_t STACK_SIZE = std::size_t{1} << 20;

timespec monotonic(Clock::time_point t) {
    // The steady clock is CLOCK_MONOTONIC here.
    const auto since = t.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds.count());
    ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return ts;
}

void* watch(void*) {
    std::optional<Clock::time_point> signalDeadline;
    std::optional<Clock::time_point> loopDeadline;
    // As start left it: the loop may have run and returned before this thread looks.
    unsigned loopSeen = 0;
    for (;;) {
        if (stopping.load()) {
            return nullptr;
        }
        const Clock::time_point now = Clock::now();
        const std::chrono::milliseconds bound(boundMs.load());
        if (signalCame.load() && !signalDeadline) {
            signalDeadline = now + bound;
        }
        if (const unsigned state = loopState.load(); state != loopSeen) {
            loopSeen = state;
            loopDeadline = (state % 2 == 1) ? std::optional<Clock::time_point>(now + bound) : std::nullopt;
        }
        std::optional<Clock::time_point> deadline = signalDeadline;
        if (loopDeadline && (!deadline || *loopDeadline < *deadline)) {
            deadline = loopDeadline;
        }
        if (!deadline) {
            sem_wait(&wake);
        } else if (now >= *deadline) {
            overdueCall();
            return nullptr;
        } else {
            const timespec until = monotonic(*deadline);
            sem_clockwait(&wake, CLOCK_MONOTONIC, &until);
        }
    }
}

void post() {
    if (wakeMade.load()) {
        sem_post(&wake);
    }
}

}  // namespace

bool Watchdog::start(void (*overdue)()) {
    if (running) {
        return true;
    }
    if (!wakeMade.load()) {
        if (sem_init(&wake, 0, 0) != 0) {
            return false;
        }
        wakeMade.store(true);
    }
    // Posts of an earlier run are stale.
    while (sem_trywait(&wake) == 0) {
    }
    overdueCall = overdue;
    signalCame.store(false);
    stopping.store(false);
    loopState.store(0);

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setstacksize(&attributes, STACK_SIZE);
    // Signals stay with the main thread, which they interrupt as before.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    running = pthread_create(&thread, &attributes, watch, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    return running;
}

void Watchdog::stop() {
    if (!running) {
        return;
    }
    stopping.store(true);
    post();
    pthread_join(thread, nullptr);
    running = false;
    signalCame.store(false);
}

void Watchdog::signalled() {
    signalCame.store(true);
    post();
}

void Watchdog::loopReturned() {
    if (loopState.load() % 2 == 0) {
        loopState.fetch_add(1);
        post();
    }
}

void Watchdog::loopStarted() {
    if (loopState.load() % 2 == 1) {
        loopState.fetch_add(1);
        post();
    }
}

void Watchdog::setBound(std::chrono::milliseconds bound) { boundMs.store(bound.count()); }
