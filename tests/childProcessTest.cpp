#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "testSupport.h"

// A child that went wrong must come back as a status: one that returned into the test program
// would run the rest of the suite beside its parent.
TEST(ChildProcess, EveryWayTheChildEndsComesBackAsItsStatus) {
    struct Case {
        const char* what;
        std::function<int()> body;
        int status;
    };
    // Long enough for a child of the sanitizer build on a loaded machine to end by itself; only
    // the hang waits for the deadline, and it is given a short one.
    const int deadlineMs = 10000;
    const int hangDeadlineMs = 1000;
    const Case cases[] = {
        {"a result", [] { return 7; }, 7},
        {"a body that throws", []() -> int { throw std::runtime_error("thrown in the child"); },
         testsupport::CHILD_FAILED},
        {"a failed expectation",
         [] {
             ADD_FAILURE() << "this failure is the child's own, and the case expects it";
             return 0;
         },
         testsupport::CHILD_FAILED},
        {"a signal", [] { return raise(SIGKILL); }, testsupport::CHILD_ABORTED},
        {"a hang", [] { return pause(); }, testsupport::CHILD_HUNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int deadline = c.status == testsupport::CHILD_HUNG ? hangDeadlineMs : deadlineMs;
        EXPECT_EQ(testsupport::inChildWithin(deadline, c.body), c.status);
    }
}

// With SIGCHLD ignored the child is reaped unseen, and waitpid fails: that is no child still
// running, to be waited for until the deadline.
TEST(ChildProcess, ChildThatCannotBeWaitedForIsNoHang) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    const int status = testsupport::inChildWithin(10000, [] { return 0; });
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(status, testsupport::CHILD_ABORTED);
}
