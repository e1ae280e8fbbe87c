// A bus as the Python package's Bus drives it: the default bus (lptbus.open()
// on the real port or the active bench, and the classic functions), or a bus
// of its own on a bench (lptbus.open(bench=...)) that shares nothing with it
// and takes turns at the bench's lock.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "bench_handle.h"
#include "guarded_services.h"
#include "library_call.h"
#include "lptbus.h"

namespace lptbus::python {

class BusSession {
public:
    // A bus not open yet; open() opens it on a bench.
    BusSession() = default;
    ~BusSession();
    BusSession(const BusSession&) = delete;
    BusSession& operator=(const BusSession&) = delete;

    // The default bus.
    static BusSession& default_bus();

    // Opens a bus of its own on the bench, at base (0 searches), with the
    // guarded services in front of the bench's: (LPTBUS_OK, "") or the
    // library's code and message. The bench must outlive the bus.
    std::pair<int, std::string> open(BenchHandle& bench, int base);
    // Closes a bus of its own: every call on it answers LPTBUS_ERROR_NOT_OPEN
    // from now on. Nothing for the default bus.
    void close();

    lptbus_bus handle() const { return handle_; }

    // Runs job() as one call on this bus (library_call.h's guarded_call).
    template <class Job>
    auto call(Job&& job) -> std::invoke_result_t<Job&>
    {
        if (bench_ == nullptr) return library_call(std::forward<Job>(job));
        return guarded_call(bench_->lock(), false, *guard_, std::forward<Job>(job));
    }

private:
    // Closes the bus with the bench's lock held.
    void close_locked();

    BenchHandle* bench_ = nullptr;  // the bench of a bus of its own; it outlives the bus
    std::unique_ptr<GuardedServices> guard_;
    lptbus_bus handle_ = LPTBUS_DEFAULT_BUS;
};

}  // namespace lptbus::python
