#include "bus_session.h"

namespace lptbus::python {

BusSession& BusSession::default_bus()
{
    static BusSession bus;
    return bus;
}

BusSession::~BusSession()
{
    if (bench_ == nullptr) return;
    if (PyGILState_Check() != 0) {
        close();
    } else {
        const std::lock_guard turn(bench_->lock());
        close_locked();
    }
}

std::pair<int, std::string> BusSession::open(BenchHandle& bench, int base)
{
    pybind11::gil_scoped_release released;
    const std::lock_guard turn(bench.lock());
    if (bench_ != nullptr) return {LPTBUS_ERROR_ARGUMENT, "the bus is open already"};
    lptbus_platform below{};
    unsigned long long (*now_ns)(void*) = nullptr;
    void* clock = nullptr;
    lptbus_bench_services(bench.bench().handle(), &below, &now_ns, &clock);
    auto guard = std::make_unique<GuardedServices>();
    guard->set_main_thread(GuardedServices::instance().main_thread());
    // Python's services in front of the bench's: Ctrl-C, and the console
    // text, which the bench records too.
    const lptbus_platform guarded = guard->in_front_of(below, true);
    lptbus_bus bus = LPTBUS_DEFAULT_BUS;
    if (const int code = lptbus_bus_open_platform(&guarded, now_ns, clock, base, &bus); code != LPTBUS_OK) {
        return {code, lptbus_bus_open_error()};
    }
    guard->set_bus(bus);
    bench_ = &bench;
    guard_ = std::move(guard);
    handle_ = bus;
    return {LPTBUS_OK, ""};
}

void BusSession::close()
{
    if (bench_ == nullptr) return;
    pybind11::gil_scoped_release released;
    const std::lock_guard turn(bench_->lock());
    close_locked();
}

void BusSession::close_locked()
{
    // The handle stays: a closed bus's handle names nothing, never the
    // default bus.
    (void)lptbus_bus_close(handle_);
}

}  // namespace lptbus::python
