#pragma once

#include <utility>

// Calls a replaceable callback through a copy of it, so that the call may replace the callback
// or destroy the object holding it; an empty callback is skipped. The caller touches nothing of
// that object after the call.
template <typename Callback, typename... Args>
void callReplaceable(const Callback& callback, Args&&... args) {
    if (callback) {
        Callback running = callback;
        running(std::forward<Args>(args)...);
    }
}
