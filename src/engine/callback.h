#pragma once

#include <utility>

// Calls a replaceable callback through a copy of it, so that the call may replace the callback
// or destroy the object holding it, and returns what the callback returned; an empty callback
// is skipped and gives a value-initialised result (false for the dispatchers' bool). The caller
// touches nothing of that object after the call.
template <typename Callback, typename... Args>
auto callReplaceable(const Callback& callback, Args&&... args) -> decltype(callback(std::forward<Args>(args)...)) {
    using Result = decltype(callback(std::forward<Args>(args)...));
    if (!callback) {
        return Result();
    }
    Callback running = callback;
    return running(std::forward<Args>(args)...);
}
