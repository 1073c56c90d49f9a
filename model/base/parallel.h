#pragma once
// Work split over the two cores a desktop has at the least.

#include <system_error>
#include <thread>

namespace tavorin {

// Runs `aside` on a thread of its own while `here` runs on this one, and
// returns once both are done. `aside` must not throw. When no thread can be
// started, `aside` runs here first. An exception from `here` is passed on
// once `aside` is done.
template <typename Aside, typename Here> void RunSideBySide(const Aside& aside, const Here& here) {
    std::thread other;
    try {
        other = std::thread(aside);
    } catch (const std::system_error&) {
        aside();
        here();
        return;
    }
    try {
        here();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
}

} // namespace tavorin
