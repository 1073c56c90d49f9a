#pragma once
// Inside FastCollation: a long sort's work split over two cores. The texts
// are read in two halves side by side, and the groups left to sort are
// handed out, the largest first, to whichever thread is free. Below the
// sort-threads row of kTrickTable (model/base/fast_paths.h), or on one core, the
// same work runs on this thread alone in the same order of results.

#include "model/base/fast_paths.h"
#include "model/base/parallel.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace tavorin::collation_internal {

class SortThreads {
public:
    explicit SortThreads(std::size_t count) {
        const FastPaths paths = CurrentFastPaths();
        two_ = paths.runs(Trick::SortThreads, count) &&
               (paths.forced || std::thread::hardware_concurrency() >= 2);
    }

    bool two() const { return two_; }

    // `first` here and `second` on the other thread at once, or the one
    // after the other. `second` must not throw.
    template <typename First, typename Second>
    void sideBySide(const First& first, const Second& second) const {
        if (two_) {
            RunSideBySide(second, first);
        } else {
            first();
            second();
        }
    }

    // work(task, side) for every task, each thread taking the next one left
    // (side 0 here, 1 on the other thread); an exception on the other thread
    // is thrown here once both are done.
    template <typename Task, typename Work>
    void finish(const std::vector<Task>& tasks, const Work& work) const {
        std::atomic<std::size_t> nextTask = 0;
        std::exception_ptr failure;
        const auto take = [&](int side) {
            for (std::size_t task; (task = nextTask++) < tasks.size();) {
                work(tasks[task], side);
            }
        };
        sideBySide([&] { take(0); },
                   [&] {
                       try {
                           take(1);
                       } catch (...) {
                           failure = std::current_exception();
                       }
                   });
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

private:
    bool two_ = false;
};

} // namespace tavorin::collation_internal
