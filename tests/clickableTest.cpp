/*
 * Checks that every callback kind of Clickable may replace itself while it runs and still return
 * its own result. One parameterised test runs over a table of CallbackKind entries, each pairing a
 * lambda that installs a body through that kind's setter with a lambda that fires that kind's
 * dispatcher. Probe answers every point as a hit and adds setters for the release and point
 * callbacks, so all eight kinds are installed the same way. The body installs a counting
 * replacement and then reads its own capture, so the read happens after its callback has been
 * overwritten.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "clickable.h"

namespace {

// A clickable hit everywhere, with setters for the two callbacks that have none of their own.
class Probe : public Clickable {
public:
    bool isAt(double, double) override { return true; }
    void setOnReleaseFunc(PositionFunc f) { onReleaseFunc = std::move(f); }
    void setOnPointFunc(PositionFunc f) { onPointFunc = std::move(f); }
};

// One kind of callback: how to install one that runs the body, and how to dispatch to it.
struct CallbackKind {
    const char* name;
    // Takes the body by value and wraps it in a lambda of the kind's own signature, ignoring the
    // arguments the dispatcher passes, so only the body's bool comes back.
    std::function<void(Probe&, std::function<bool()>)> set;
    // Fires the kind's dispatcher with fixed arguments and returns its answer; with no callback
    // installed that answer must be false, as the test's first check expects.
    std::function<bool(Probe&)> dispatch;
};

// Lets GoogleTest print a failing parameter by its kind's name instead of its raw bytes.
void PrintTo(const CallbackKind& k, std::ostream* os) { *os << k.name; }

class ClickableDispatch : public ::testing::TestWithParam<CallbackKind> {};

}  // namespace

// The body that replaces its callback is held only by the callback it replaces: without the
// dispatcher's copy its capture is freed under it (heap-use-after-free under the sanitizer).
TEST_P(ClickableDispatch, CallbackMayReplaceItselfAndKeepsItsResult) {
    const CallbackKind& kind = GetParam();
    Probe probe;
    EXPECT_FALSE(kind.dispatch(probe));  // no callback yet

    // Longer than a small-string buffer, so the lambda's copy owns heap memory, and a freed copy
    // is something the sanitizer reports.
    const std::string capture = "a capture long enough to live on the heap";
    std::string seen;
    int replacementCalls = 0;
    // kind and probe are taken by reference so the body can reach the very setter that overwrites
    // it; capture is taken by value, so it lives only inside this lambda.
    kind.set(probe, [&kind, &probe, &seen, &replacementCalls, capture] {
        kind.set(probe, [&replacementCalls] {
            ++replacementCalls;
            return false;
        });
        seen = capture;
        return true;
    });
    // True can only come from the original body, since the replacement returns false.
    EXPECT_TRUE(kind.dispatch(probe));
    EXPECT_EQ(seen, capture);
    // Zero shows that installing the replacement did not also run it within the same dispatch.
    EXPECT_EQ(replacementCalls, 0);
    // The second dispatch reaches only the replacement: its false comes back and its counter moves
    // from 0 to 1.
    EXPECT_FALSE(kind.dispatch(probe));
    EXPECT_EQ(replacementCalls, 1);
}

// The last argument names each instance after its kind, as in
// Kinds/ClickableDispatch.CallbackMayReplaceItselfAndKeepsItsResult/Click.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClickableDispatch,
    ::testing::Values(
        CallbackKind{"Click",
                     [](Probe& p, std::function<bool()> body) {
                         p.setOnClickFunc([body](int, int, bool) { return body(); });
                     },
                     [](Probe& p) { return p.onClick(1, 2, true); }},
        CallbackKind{"Release",
                     [](Probe& p, std::function<bool()> body) {
                         p.setOnReleaseFunc([body](int, int) { return body(); });
                     },
                     [](Probe& p) { return p.onRelease(1, 2); }},
        CallbackKind{"Point",
                     [](Probe& p, std::function<bool()> body) {
                         p.setOnPointFunc([body](int, int) { return body(); });
                     },
                     [](Probe& p) { return p.onPoint(1, 2); }},
        CallbackKind{"In",
                     [](Probe& p, std::function<bool()> body) { p.setOnInFunc([body](int, int) { return body(); }); },
                     [](Probe& p) { return p.onIn(1, 2); }},
        CallbackKind{"Out",
                     [](Probe& p, std::function<bool()> body) { p.setOnOutFunc([body](int, int) { return body(); }); },
                     [](Probe& p) { return p.onOut(1, 2); }},
        CallbackKind{"Text",
                     [](Probe& p, std::function<bool()> body) {
                         p.setOnTextFunc([body](const char*) { return body(); });
                     },
                     [](Probe& p) { return p.onText("ž"); }},
        CallbackKind{"Key",
                     [](Probe& p, std::function<bool()> body) {
                         p.setKeyDownFunc([body](const SDL_Scancode&) { return body(); });
                     },
                     [](Probe& p) { return p.onKeyDown(SDL_SCANCODE_A); }},
        CallbackKind{"Scroll",
                     [](Probe& p, std::function<bool()> body) {
                         p.setOnScrollFunc([body](int) { return body(); });
                     },
                     [](Probe& p) { return p.onScroll(-1); }}),
    [](const ::testing::TestParamInfo<CallbackKind>& info) { return std::string(info.param.name); });
