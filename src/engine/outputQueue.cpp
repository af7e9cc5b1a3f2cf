#include "outputQueue.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <streambuf>
#include <vector>

namespace {

// A longer line is handed over in parts of this length.
const std::size_t LINE_LIMIT = 4096;
// What the thread takes from the queue for one write.
const std::size_t CHUNK = 4096;
const std::size_t STACK_SIZE = 256 * 1024;

// A ring of bytes holding whole lines, oldest first.
struct Queue {
    std::mutex mutex;
    std::condition_variable filled;
    std::condition_variable emptied;
    std::vector<char> ring = std::vector<char>(OutputQueue::CAPACITY);
    std::size_t head = 0;
    std::size_t used = 0;
    // The thread holds bytes it took and has not written yet.
    bool writing = false;
    std::size_t leftOut = 0;

    void put(const char* text, std::size_t n) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (n > ring.size() - used) {
                ++leftOut;
                return;
            }
            const std::size_t tail = (head + used) % ring.size();
            const std::size_t first = std::min(n, ring.size() - tail);
            std::memcpy(&ring[tail], text, first);
            std::memcpy(&ring[0], text + first, n - first);
            used += n;
        }
        filled.notify_one();
    }
};

// Made once and never freed, so that no destructor that exit runs takes them from the thread.
Queue* queue = nullptr;
std::atomic<bool> isInstalled{false};

// Writes the bytes to descriptor 1 as far as it takes them; an output that is gone (a pipe
// without a reader, a full disk) leaves the rest out.
void writeAll(const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, n);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
}

void* writeOut(void*) {
    char chunk[CHUNK];
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->filled.wait(lock, [] { return queue->used > 0; });
        const std::size_t n = std::min({queue->used, CHUNK, queue->ring.size() - queue->head});
        std::memcpy(chunk, &queue->ring[queue->head], n);
        queue->head = (queue->head + n) % queue->ring.size();
        queue->used -= n;
        queue->writing = true;
        lock.unlock();
        writeAll(chunk, n);
        lock.lock();
        queue->writing = false;
        if (queue->used == 0) {
            queue->emptied.notify_all();
        }
    }
}

// Behind std::cout: gathers a line and hands it over whole at its line break. It takes no memory
// as it goes, so a frame that has run out of memory still says so.
class LineBuffer : public std::streambuf {
public:
    void handOver() {
        if (length > 0) {
            queue->put(line, length);
            length = 0;
        }
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            add(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) {
            add(s[i]);
        }
        return n;
    }

private:
    void add(char c) {
        line[length++] = c;
        if (c == '\n' || length == LINE_LIMIT) {
            handOver();
        }
    }

    char line[LINE_LIMIT];
    std::size_t length = 0;
};

LineBuffer* buffer = nullptr;

extern "C" void drainAtExit() {
    // A last line without its break goes too.
    buffer->handOver();
    OutputQueue::drain(OutputQueue::DRAIN_BOUND);
}

// The thread, detached, with every signal blocked in it: a termination signal goes to the main
// thread as before, and a write is never cut short by one.
bool startThread() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_attr_setstacksize(&attributes, STACK_SIZE);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attributes, writeOut, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    return made;
}

}  // namespace

void OutputQueue::install() {
    if (isInstalled.load()) {
        return;
    }
    try {
        queue = new Queue;
        buffer = new LineBuffer;
    } catch (const std::bad_alloc&) {
        delete queue;
        queue = nullptr;
        return;
    }
    if (!startThread()) {
        delete buffer;
        buffer = nullptr;
        delete queue;
        queue = nullptr;
        return;
    }
    std::cout.flush();
    std::cout.rdbuf(buffer);
    isInstalled.store(true);
    std::atexit(drainAtExit);
}

bool OutputQueue::installed() { return isInstalled.load(); }

void OutputQueue::say(const std::string& line) {
    if (isInstalled.load()) {
        queue->put(line.data(), line.size());
        return;
    }
    // Only when descriptor 1 takes it now: a short line goes whole into a pipe that has room.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0) {
        writeAll(line.data(), line.size());
    }
}

bool OutputQueue::drain(std::chrono::milliseconds timeout) {
    if (!isInstalled.load()) {
        return true;
    }
    std::unique_lock<std::mutex> lock(queue->mutex);
    return queue->emptied.wait_for(lock, timeout, [] { return queue->used == 0 && !queue->writing; });
}

std::size_t OutputQueue::linesLeftOut() {
    if (!isInstalled.load()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(queue->mutex);
    return queue->leftOut;
}
