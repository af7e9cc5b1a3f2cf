// The record's append runs out of memory: it counts as not made, and the next try makes it. This
// program puts its own operator new and delete in place of the library's, so that the test can
// make one chosen allocation fail; a program of its own, so that no other test runs over them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "binfiles.h"
#include "disk.h"
#include "firewallManager.h"
#include "folder.h"
#include "taskManager.h"
#include "testSupport.h"

namespace {

// How many allocations go through before one fails; below 0, none fails.
std::atomic<int> allocationsBeforeFailure{-1};

void* allocate(std::size_t size) {
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
        throw std::bad_alloc();
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

// The next allocation fails with std::bad_alloc, and the ones after it go through again.
void failTheNextAllocation() { allocationsBeforeFailure.store(0); }

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Who tries the append first, under the failure, and who tries it again.
enum class Saver { TASK_MANAGER, LAST_WORDS, DESTRUCTOR };

struct RetryCase {
    const char* name;
    Saver first;
    Saver again;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

// The user disk as the game builds it, and a task manager over it.
class RecordOutOfMemory : public ::testing::TestWithParam<RetryCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.opened());
        Folder* root = disk.getRootFolder();
        for (const char* name : {"Stažené", "Dokumenty", "Obrázky", "Videa", "Programy"}) {
            root->addFolder(new Folder(name));
        }
        manager = std::make_unique<TaskManager>(root->getFolder("Stažené"), root->getFolder("Obrázky"),
                                                root->getFolder("Dokumenty"), root->getFolder("Programy"),
                                                root->getFolder("Videa"), &firewall);
    }

    bool save(Saver saver) {
        switch (saver) {
        case Saver::TASK_MANAGER:
            return manager->saveResult();
        case Saver::LAST_WORDS:
            return words();
        case Saver::DESTRUCTOR:
            manager.reset();
            return true;
        }
        return false;
    }

    testsupport::ScratchDir scratch;
    testsupport::HeadlessEngine engine;
    Disk disk{1000000000000LL, "Uživatel", false};
    FirewallManager firewall;
    std::unique_ptr<TaskManager> manager;
    std::function<bool()> words;
};

}  // namespace

TEST_P(RecordOutOfMemory, AnAppendThatRanOutIsMadeByTheNextTry) {
    const RetryCase& c = GetParam();
    words = manager->lastWords();
    failTheNextAllocation();
    EXPECT_FALSE(save(c.first)) << "an append that ran out of memory counted as made";
    EXPECT_FALSE(std::filesystem::exists("results.bin"));
    EXPECT_TRUE(save(c.again));
    if (manager) {
        manager.reset();
    }
    EXPECT_TRUE(words()) << "the record made is not reported as in the file";
    EXPECT_EQ(readScore("results.bin"), "0,0,0,0,0,0,0,0,0,0\n") << "not one record";
}

INSTANTIATE_TEST_SUITE_P(Table, RecordOutOfMemory,
                         ::testing::Values(RetryCase{"TaskManagerThenLastWords", Saver::TASK_MANAGER, Saver::LAST_WORDS},
                                           RetryCase{"TaskManagerThenDestructor", Saver::TASK_MANAGER, Saver::DESTRUCTOR},
                                           RetryCase{"LastWordsThenDestructor", Saver::LAST_WORDS, Saver::DESTRUCTOR}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });
