// Every call into the library from Python goes through library_call(): one
// process-wide lock serialises the calls (the library keeps global state and
// has no locks of its own), and the interpreter's lock is released while the
// bus works, so other Python threads run meanwhile.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <type_traits>

#include <pybind11/pybind11.h>

#include "guarded_services.h"

namespace lptbus::python {

// A lock that hands the library to its callers in the order they asked:
// without it one thread that calls in a loop would win the lock over and
// over again, while the others wake too late to take it.
class TurnLock {
public:
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    unsigned long next_ticket_ = 0;
    unsigned long serving_ = 0;
};

TurnLock& library_lock();

// What a call left behind: the console text the library wrote, and the
// exception a signal handler raised while the bus was busy.
void finish_call(GuardedServices::Outcome outcome);

// Runs job() with the interpreter's lock released and the library's lock
// held; then writes the console text to sys.stdout, in order with Python's
// own prints, and raises KeyboardInterrupt (or whatever the handler raised)
// when Ctrl-C cut the call short.
template <class Job>
auto library_call(Job&& job) -> std::invoke_result_t<Job&>
{
    using Result = std::invoke_result_t<Job&>;
    GuardedServices::Outcome outcome;
    if constexpr (std::is_void_v<Result>) {
        {
            pybind11::gil_scoped_release released;
            std::lock_guard lock(library_lock());
            GuardedServices::Call call(outcome);
            job();
        }
        finish_call(std::move(outcome));
    } else {
        std::optional<Result> result;
        {
            pybind11::gil_scoped_release released;
            std::lock_guard lock(library_lock());
            GuardedServices::Call call(outcome);
            result.emplace(job());
        }
        finish_call(std::move(outcome));
        return std::move(*result);
    }
}

}  // namespace lptbus::python
