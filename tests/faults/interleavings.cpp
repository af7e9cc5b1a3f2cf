#include "interleavings.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <cerrno>
#include <thread>

#include "binfiles.h"
#include "ioFaults.h"

namespace interleavings {
namespace {

using iofaults::FileCall;
using scorefiles::Bytes;

enum class Status { RUNNING, WAITING, DONE };

// One writer's thread. It runs only between the scheduler's post of go and its own post of back,
// so that its fields and the file change hands with the semaphores, one thread at a time.
struct Thread {
    Status status = Status::DONE;
    FileCall pending{};
    bool saved = false;
    sem_t go;
};

struct Shared {
    std::string path;
    std::vector<Writer> writers;
    std::vector<Thread> threads;
    // Posted by a writer's thread each time it stops: at its next call, or at its end.
    sem_t back;
    // The writer that holds the file's lock; -1 for none.
    int lockHolder = -1;
    bool quitting = false;
};

Shared* shared = nullptr;
// The index of the writer that this thread runs; -1 on every other thread.
thread_local int managed = -1;

void semWait(sem_t& sem) {
    while (sem_wait(&sem) != 0) {
    }
}

// The fault layer's hook: a writer's thread waits here for its turn before each file call.
int beforeCall(const FileCall& call) {
    if (managed < 0) {
        return -1;
    }
    if (call.kind == FileCall::FLUSH) {
        return 0;
    }
    Shared& s = *shared;
    if (call.kind == FileCall::LOCK && !s.writers[static_cast<std::size_t>(managed)].locked) {
        return ENOLCK;
    }
    Thread& self = s.threads[static_cast<std::size_t>(managed)];
    self.pending = call;
    self.status = Status::WAITING;
    sem_post(&s.back);
    semWait(self.go);
    self.status = Status::RUNNING;
    if (call.kind == FileCall::LOCK && !s.quitting) {
        s.lockHolder = managed;
        return 0;
    }
    return -1;
}

void runWriter(int index) {
    Shared& s = *shared;
    Thread& self = s.threads[static_cast<std::size_t>(index)];
    for (;;) {
        semWait(self.go);
        if (s.quitting) {
            return;
        }
        managed = index;
        self.saved = writeScore(s.writers[static_cast<std::size_t>(index)].record, s.path);
        managed = -1;
        self.status = Status::DONE;
        if (s.lockHolder == index) {
            s.lockHolder = -1;
        }
        sem_post(&s.back);
    }
}

// The bytes and the size that a call reads or writes, in the state it is made in.
struct Footprint {
    bool readsSize = false;
    bool writesSize = false;
    off_t readFrom = 0;
    off_t readTo = 0;
    off_t writeFrom = 0;
    off_t writeTo = 0;
};

constexpr off_t END = std::numeric_limits<off_t>::max();

Footprint footprintOf(const FileCall& call, off_t size) {
    Footprint f;
    const auto to = call.offset + static_cast<off_t>(call.length);
    switch (call.kind) {
    case FileCall::SIZE:
        f.readsSize = true;
        break;
    case FileCall::READ:
        f.readFrom = call.offset;
        f.readTo = to;
        f.readsSize = to > size;
        break;
    case FileCall::APPEND:
        f.readsSize = true;
        f.writesSize = true;
        f.writeFrom = size;
        f.writeTo = size + static_cast<off_t>(call.length);
        break;
    case FileCall::WRITE:
        f.writeFrom = call.offset;
        f.writeTo = to;
        f.writesSize = to > size;
        break;
    case FileCall::CUT:
        f.writesSize = call.offset != size;
        f.writeFrom = call.offset;
        f.writeTo = END;
        break;
    case FileCall::FLUSH:
    case FileCall::LOCK:
        break;
    }
    return f;
}

bool overlap(off_t from1, off_t to1, off_t from2, off_t to2) { return from1 < to2 && from2 < to1; }

bool touches(const Footprint& writer, const Footprint& other) {
    return (writer.writesSize && (other.readsSize || other.writesSize)) ||
           overlap(writer.writeFrom, writer.writeTo, other.readFrom, other.readTo) ||
           overlap(writer.writeFrom, writer.writeTo, other.writeFrom, other.writeTo);
}

// Whether the calls of two writers commute in a state with this file size and lock holder: taken
// in either order they leave the same file and give each the same result. A lock taken conflicts
// with another taken, and with every call of the writer that holds it, one of which ends its hold.
bool commute(int a, const FileCall& callA, int b, const FileCall& callB, off_t size, int holder) {
    const bool lockA = callA.kind == FileCall::LOCK;
    const bool lockB = callB.kind == FileCall::LOCK;
    if (lockA || lockB) {
        return !(lockA && lockB) && !(lockA && b == holder) && !(lockB && a == holder);
    }
    const Footprint fa = footprintOf(callA, size);
    const Footprint fb = footprintOf(callB, size);
    return !touches(fa, fb) && !touches(fb, fa);
}

// One point of an order where the scheduler chose which writer makes its call next.
struct Node {
    std::vector<int> enabled;
    std::vector<FileCall> pending;
    off_t size = 0;
    int holder = -1;
    std::vector<int> sleeping;
    std::vector<int> explored;
    int chosen = -1;
};

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool sameCall(const FileCall& a, const FileCall& b) {
    return a.kind == b.kind && a.offset == b.offset && a.length == b.length;
}

bool changesFile(const FileCall& call) {
    return call.kind == FileCall::APPEND || call.kind == FileCall::WRITE || call.kind == FileCall::CUT;
}

off_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class Scheduler {
public:
    Scheduler(const std::string& path, const std::vector<Writer>& writers) {
        s.path = path;
        s.writers = writers;
        s.threads = std::vector<Thread>(writers.size());
        sem_init(&s.back, 0, 0);
        for (Thread& t : s.threads) {
            sem_init(&t.go, 0, 0);
        }
        shared = &s;
        iofaults::setHook(beforeCall);
        // One processor for all: a thread handing over to another then wakes it where it runs.
        pthread_getaffinity_np(pthread_self(), sizeof(previousCpus), &previousCpus);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::max(sched_getcpu(), 0), &one);
        pinned = pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            workers.emplace_back(runWriter, static_cast<int>(i));
            if (pinned) {
                pthread_setaffinity_np(workers.back().native_handle(), sizeof(one), &one);
            }
        }
    }

    ~Scheduler() {
        s.quitting = true;
        for (Thread& t : s.threads) {
            sem_post(&t.go);
        }
        for (std::thread& t : workers) {
            t.join();
        }
        if (pinned) {
            pthread_setaffinity_np(pthread_self(), sizeof(previousCpus), &previousCpus);
        }
        iofaults::setHook(nullptr);
        shared = nullptr;
        for (Thread& t : s.threads) {
            sem_destroy(&t.go);
        }
        sem_destroy(&s.back);
    }

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs one order: the choices of nodes as far as they go, then the first writer not asleep at
    // every new point. False, with a failure recorded, where the order could not be run or a check
    // failed.
    bool run(const Bytes& start, std::vector<Node>& nodes, const std::function<bool(const Bytes&)>& afterCall,
             const std::function<bool(const std::vector<bool>&)>& afterOrder) {
        scorefiles::writeBytes(s.path, start);
        s.lockHolder = -1;
        for (Thread& t : s.threads) {
            t.status = Status::RUNNING;
            t.saved = false;
            sem_post(&t.go);
        }
        for (std::size_t i = 0; i < s.threads.size(); ++i) {
            semWait(s.back);
        }
        bool blocked = false;
        for (std::size_t depth = 0;; ++depth) {
            Node here;
            for (std::size_t i = 0; i < s.threads.size(); ++i) {
                here.pending.push_back(s.threads[i].pending);
                if (mayGo(i)) {
                    here.enabled.push_back(static_cast<int>(i));
                }
            }
            if (here.enabled.empty()) {
                if (std::all_of(s.threads.begin(), s.threads.end(),
                                [](const Thread& t) { return t.status == Status::DONE; })) {
                    break;
                }
                ADD_FAILURE() << "the writers wait for one another for good";
                return false;
            }
            here.size = fileSize(s.path);
            here.holder = s.lockHolder;
            int choice = -1;
            if (blocked) {
                choice = here.enabled.front();
            } else if (depth < nodes.size()) {
                const Node& was = nodes[depth];
                bool same = was.enabled == here.enabled && was.size == here.size;
                for (int t : here.enabled) {
                    same = same && sameCall(was.pending[static_cast<std::size_t>(t)],
                                            here.pending[static_cast<std::size_t>(t)]);
                }
                if (!same) {
                    ADD_FAILURE() << "an order ran otherwise when it was run again, at call " << depth;
                    finish();
                    return false;
                }
                choice = was.chosen;
            } else {
                if (depth > 0) {
                    const Node& parent = nodes[depth - 1];
                    std::vector<int> candidates = parent.sleeping;
                    candidates.insert(candidates.end(), parent.explored.begin(), parent.explored.end());
                    for (int t : candidates) {
                        if (t != parent.chosen && contains(here.enabled, t) &&
                            commute(t, parent.pending[static_cast<std::size_t>(t)], parent.chosen,
                                    parent.pending[static_cast<std::size_t>(parent.chosen)], parent.size,
                                    parent.holder)) {
                            here.sleeping.push_back(t);
                        }
                    }
                }
                for (int t : here.enabled) {
                    if (!contains(here.sleeping, t)) {
                        choice = t;
                        break;
                    }
                }
                if (choice == -1) {
                    // Every order from here is one that another order stands for.
                    blocked = true;
                    choice = here.enabled.front();
                } else {
                    here.chosen = choice;
                    nodes.push_back(here);
                }
            }
            const FileCall call = s.threads[static_cast<std::size_t>(choice)].pending;
            step(choice);
            if (!blocked && changesFile(call) && !afterCall(scorefiles::readBytes(s.path))) {
                finish();
                return false;
            }
        }
        if (blocked) {
            return true;
        }
        ++ran;
        std::vector<bool> saved;
        for (const Thread& t : s.threads) {
            saved.push_back(t.saved);
        }
        return afterOrder(saved);
    }

    std::size_t orders() const { return ran; }

private:
    // Whether the writer waits at a call it may make now: any but a lock that another holds.
    bool mayGo(std::size_t i) const {
        const Thread& t = s.threads[i];
        return t.status == Status::WAITING && !(t.pending.kind == FileCall::LOCK && s.lockHolder != -1);
    }

    // Lets the writer make its call and waits until it stops again.
    void step(int writer) {
        sem_post(&s.threads[static_cast<std::size_t>(writer)].go);
        semWait(s.back);
    }

    // Lets the writers of an abandoned order run to their end, in any order.
    void finish() {
        for (bool moved = true; moved;) {
            moved = false;
            for (std::size_t i = 0; i < s.threads.size(); ++i) {
                if (mayGo(i)) {
                    step(static_cast<int>(i));
                    moved = true;
                }
            }
        }
    }

    Shared s;
    std::vector<std::thread> workers;
    cpu_set_t previousCpus;
    bool pinned = false;
    std::size_t ran = 0;
};

// Moves to the next order still to be run: the deepest point with a writer neither chosen there
// yet nor asleep. False when there is none.
bool backtrack(std::vector<Node>& nodes) {
    while (!nodes.empty()) {
        Node& node = nodes.back();
        node.explored.push_back(node.chosen);
        for (int t : node.enabled) {
            if (!contains(node.sleeping, t) && !contains(node.explored, t)) {
                node.chosen = t;
                return true;
            }
        }
        nodes.pop_back();
    }
    return false;
}

}  // namespace

Tally explore(const std::string& path, const Bytes& start, const std::vector<Writer>& writers,
              const std::function<bool(const Bytes& file)>& afterCall,
              const std::function<bool(const std::vector<bool>& saved)>& afterOrder) {
    Tally tally;
    tally.refused.assign(writers.size(), 0);
    Scheduler scheduler(path, writers);
    std::vector<Node> nodes;
    const auto countRefusals = [&](const std::vector<bool>& saved) {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            tally.refused[i] += saved[i] ? 0 : 1;
        }
        return afterOrder(saved);
    };
    do {
        if (!scheduler.run(start, nodes, afterCall, countRefusals)) {
            break;
        }
    } while (backtrack(nodes));
    tally.orders = scheduler.orders();
    return tally;
}

}  // namespace interleavings
