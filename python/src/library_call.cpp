#include "library_call.h"

namespace lptbus::python {

void TurnLock::lock()
{
    std::unique_lock lock(mutex_);
    const unsigned long ticket = next_ticket_++;
    turn_changed_.wait(lock, [&] { return serving_ == ticket; });
}

void TurnLock::unlock()
{
    {
        std::lock_guard lock(mutex_);
        ++serving_;
    }
    turn_changed_.notify_all();
}

TurnLock& library_lock()
{
    static TurnLock lock;
    return lock;
}

namespace {

TurnLock* attached = nullptr;  // guarded by library_lock()

}  // namespace

void set_attached_bench_lock(TurnLock* lock) { attached = lock; }

TurnLock* attached_bench_lock() { return attached; }

void finish_call(GuardedServices::Outcome outcome)
{
    if (!outcome.console.empty()) {
        pybind11::module_::import("sys").attr("stdout").attr("write")(outcome.console);
    }
    if (outcome.raised_type) {
        PyErr_Restore(outcome.raised_type.release().ptr(), outcome.raised_value.release().ptr(),
                      outcome.raised_traceback.release().ptr());
        throw pybind11::error_already_set();
    }
}

}  // namespace lptbus::python
