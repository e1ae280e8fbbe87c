// One bus's lock. A call holds it from its first port access to its last,
// so that a transaction, a transfer or a display operation stays whole on
// the wire. Nearly always one thread drives a bus: taking and letting go of
// a free lock is one atomic instruction each, inline, which a classic call
// of a few dozen port accesses can afford. A thread that finds it held
// sleeps in the kernel until the holder lets go.
#pragma once

#include <atomic>

namespace lptbus::bus {

class BusLock {
public:
    constexpr BusLock() = default;
    BusLock(const BusLock &) = delete;
    BusLock &operator=(const BusLock &) = delete;

    void lock()
    {
        int expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) wait();
    }

    void unlock()
    {
        if (state_.exchange(kFree, std::memory_order_release) == kHeldWithWaiters) state_.notify_one();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    static constexpr int kHeldWithWaiters = 2;

    // Marks the lock as waited for, so that the holder wakes a waiter when
    // it lets go, and sleeps until it is free.
    void wait()
    {
        while (state_.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree) {
            state_.wait(kHeldWithWaiters, std::memory_order_relaxed);
        }
    }

    std::atomic<int> state_{kFree};
};

}  // namespace lptbus::bus
