// The child-process helper of testSupport.h. It reads the running test's results from
// GoogleTest, so it is built for the test programs alone (korvelin_test_child), not for the
// benchmarks, which share the rest of the test support without GoogleTest.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "testSupport.h"

namespace testsupport {

namespace {

// The exit status of a child whose body threw or failed an expectation.
constexpr int FAILED_STATUS = 255;

// The failed expectations of the running test so far (none outside a test).
int failuresSoFar() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) {
        return 0;
    }
    const testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) {
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    }
    return failed;
}

// Never returns into the test program: the child would run the rest of the suite beside its
// parent.
[[noreturn]] void runChild(const std::function<int()>& body, int failedBefore) {
    int status = FAILED_STATUS;
    try {
        status = body() & 0xFF;
    } catch (...) {
        std::cout << "the child's body threw" << std::endl;
    }
    if (failuresSoFar() > failedBefore) {
        status = FAILED_STATUS;
    }
    std::cout.flush();
    std::fflush(nullptr);
    _exit(status);
}

pid_t waitFor(pid_t pid, int& status, int options) {
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, options);
    } while (waited < 0 && errno == EINTR);
    return waited;
}

}  // namespace

int inChildWithin(int timeoutMs, const std::function<int()>& body) {
    // What the parent has buffered would otherwise be written again by the child.
    std::cout.flush();
    std::fflush(nullptr);
    const int failedBefore = failuresSoFar();
    const pid_t pid = fork();
    if (pid == 0) {
        runChild(body, failedBefore);
    }
    if (pid < 0) {
        return CHILD_ABORTED;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t waited = waitFor(pid, status, WNOHANG);
        if (waited == pid) {
            break;
        }
        // No such child to wait for (SIGCHLD ignored reaps it unseen): its status is lost.
        if (waited < 0) {
            return CHILD_ABORTED;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitFor(pid, status, 0);
            return CHILD_HUNG;
        }
        usleep(5000);
    }
    if (!WIFEXITED(status)) {
        return CHILD_ABORTED;
    }
    return WEXITSTATUS(status) == FAILED_STATUS ? CHILD_FAILED : WEXITSTATUS(status);
}

}  // namespace testsupport
