// Every call into the library from Python goes through one bus's lock: the
// default bus's (library_call), or that of a bus of its own on a bench
// (bus_session.h). Python's locks hand the bus to its threads in the order
// they asked, and the interpreter's lock is released while the bus works, so
// other Python threads run meanwhile; two buses never wait for each other.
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

// The default bus's lock: the classic functions, lptbus.open()'s bus and the
// bench attached to the default bus take turns at it.
TurnLock& library_lock();

// The lock of the bench attached to the default bus, or null: a call on the
// default bus takes it after library_lock(), so that the bench's own methods
// (which take only it) wait for the call. Set and read with library_lock()
// held.
void set_attached_bench_lock(TurnLock* lock);
TurnLock* attached_bench_lock();

// What a call left behind: the console text the library wrote, and the
// exception a signal handler raised while the bus was busy.
void finish_call(GuardedServices::Outcome outcome);

// Runs job() with the interpreter's lock released, the bus's lock held (and
// the attached bench's, for the default bus) and its guarded services
// marking the call; then writes the console text to sys.stdout, in order
// with Python's own prints, and raises KeyboardInterrupt (or whatever the
// handler raised) when Ctrl-C cut the call short.
template <class Job>
auto guarded_call(TurnLock& bus_lock, bool default_bus, GuardedServices& guard, Job&& job)
    -> std::invoke_result_t<Job&>
{
    using Result = std::invoke_result_t<Job&>;
    GuardedServices::Outcome outcome;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    {
        pybind11::gil_scoped_release released;
        std::lock_guard turn(bus_lock);
        std::unique_lock<TurnLock> bench_turn;
        if (default_bus && attached_bench_lock() != nullptr) bench_turn = std::unique_lock(*attached_bench_lock());
        GuardedServices::Call call(guard, outcome);
        if constexpr (std::is_void_v<Result>) {
            job();
        } else {
            result.emplace(job());
        }
    }
    finish_call(std::move(outcome));
    if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

// A call on the default bus.
template <class Job>
auto library_call(Job&& job) -> std::invoke_result_t<Job&>
{
    return guarded_call(library_lock(), true, GuardedServices::instance(), std::forward<Job>(job));
}

// Runs job() with the interpreter's lock released and `lock` held, for what
// touches a bench but not the library.
template <class Job>
auto locked_call(TurnLock& lock, Job&& job) -> std::invoke_result_t<Job&>
{
    pybind11::gil_scoped_release released;
    std::lock_guard turn(lock);
    return job();
}

}  // namespace lptbus::python
