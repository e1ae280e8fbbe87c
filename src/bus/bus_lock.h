// One bus's lock. A call holds it from its first port access to its last,
// so that a transaction, a transfer or a display operation stays whole on
// the wire. Nearly always one thread drives a bus: taking and letting go of
// a free lock is one atomic instruction each, inline, which a classic call
// of a few dozen port accesses can afford. A thread that finds it held
// sleeps until the holder lets go.
//
// The sleeping is done on a mutex and a condition variable of a few shared
// by all buses, not with std::atomic::wait, which GCC 12's library may leave
// asleep for good where the system has no futex (Windows). A bus's lock
// has to be made at load time (the default bus's is), and a condition
// variable cannot be.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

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
        if (state_.exchange(kFree, std::memory_order_release) == kHeldWithWaiters) wake();
    }

private:
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    static constexpr int kHeldWithWaiters = 2;

    // Where the waiters of a lock sleep: one of a few, by the lock's address.
    struct Parking {
        std::mutex mutex;
        std::condition_variable woken;
    };
    static constexpr std::uintptr_t kParkings = 8;

    Parking &parking() const
    {
        static Parking parkings[kParkings];
        return parkings[(reinterpret_cast<std::uintptr_t>(this) / alignof(BusLock)) % kParkings];
    }

    // Marks the lock as waited for, so that the holder wakes the waiters
    // when it lets go, and sleeps until it is free. The mark is set with the
    // parking's mutex held: the holder takes that mutex before it wakes, so
    // the wake-up cannot come between the mark and the sleep.
    [[gnu::noinline]] void wait()
    {
        Parking &place = parking();
        std::unique_lock held(place.mutex);
        while (state_.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree) place.woken.wait(held);
    }

    [[gnu::noinline]] void wake()
    {
        Parking &place = parking();
        { const std::lock_guard held(place.mutex); }
        place.woken.notify_all();
    }

    std::atomic<int> state_{kFree};
};

}  // namespace lptbus::bus
