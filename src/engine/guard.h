#pragma once
// Event handlers run guarded: an exception thrown by game code inside a timer, a touch or
// key listener, a transition's start or completion, a network or alert completion, or a
// scene phase is reported on standard error and ends that one handler; the frame, the
// other handlers and the process go on.
#include <exception>
#include <utility>

namespace engine {

void reportUncaught(const char* where, const char* what) noexcept;

// Runs fn(); false when it threw.
template <class F>
bool runGuarded(const char* where, F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const std::exception& e) {
        reportUncaught(where, e.what());
    } catch (...) {
        reportUncaught(where, "unknown exception");
    }
    return false;
}

}  // namespace engine
