#include "guarded_services.h"

#include "platform/spp.h"
#include "port/registers.h"

namespace lptbus::python {

namespace {

// How often the main thread looks for Ctrl-C: it reads the clock once per so
// many port accesses, and takes the interpreter's lock once the interval has
// passed. Cheap next to an access, prompt next to a human.
constexpr unsigned kAccessesPerClockLook = 256;
constexpr auto kSignalCheckInterval = std::chrono::milliseconds(5);

constexpr int kLinesLow = port::kStatusSclLow | port::kStatusSdaLow;

bool is_status_register(int address)
{
    for (const int base : spp::kStandardPorts) {
        if (address == base + spp::kStatusOffset) return true;
    }
    return false;
}

GuardedServices& of(void* self) { return *static_cast<GuardedServices*>(self); }

}  // namespace

GuardedServices::GuardedServices(lptbus_bus bus) : bus_(bus) {}

GuardedServices& GuardedServices::instance()
{
    static GuardedServices services;
    return services;
}

GuardedServices::Call::Call(GuardedServices& services, Outcome& outcome) : services_(services)
{
    services_.outcome_ = &outcome;
    services_.interrupted_ = false;
}

GuardedServices::Call::~Call()
{
    services_.outcome_ = nullptr;
    if (!services_.interrupted_) return;
    // The operation ran out against lines that only looked released: its
    // STOP may have met a clock a slave still held low, and the bus stays in
    // the transaction. A STOP with the lines read as they are closes it, so
    // that the next transaction starts with a START, not a repeated one.
    services_.interrupted_ = false;
    (void)lptbus_bus_stop(services_.bus_);
}

void GuardedServices::wrap(const lptbus_platform& below, bool keep_console)
{
    if (below_.empty()) lptbus_get_platform(&outside_);
    const lptbus_platform guarded = in_front_of(below, keep_console);
    lptbus_set_platform(&guarded);
}

lptbus_platform GuardedServices::in_front_of(const lptbus_platform& below, bool keep_console)
{
    below_.push_back({below, keep_console});
    return {this, port_read, port_write, sleep_ms, console_write};
}

void GuardedServices::unwrap()
{
    if (below_.empty()) return;
    below_.pop_back();
    if (below_.empty()) lptbus_set_platform(&outside_);
}

int GuardedServices::port_read(void* self, int address)
{
    auto& services = of(self);
    services.check_signals();
    const int value = services.below().port_read(services.below().context, address);
    if (services.interrupted_ && is_status_register(address)) return value & ~kLinesLow;
    return value;
}

void GuardedServices::port_write(void* self, int address, int value)
{
    auto& services = of(self);
    services.check_signals();
    services.below().port_write(services.below().context, address, value);
}

void GuardedServices::sleep_ms(void* self, int milliseconds)
{
    auto& services = of(self);
    services.check_signals();
    if (services.interrupted_) return;
    services.below().sleep_ms(services.below().context, milliseconds);
}

void GuardedServices::console_write(void* self, const char* text)
{
    auto& services = of(self);
    if (services.outcome_ != nullptr) services.outcome_->console += text;
    if (services.below_.back().keep_console) {
        services.below().console_write(services.below().context, text);
    }
}

void GuardedServices::check_signals()
{
    if (interrupted_ || outcome_ == nullptr || PyThread_get_thread_ident() != main_thread_) return;
    if (++accesses_ % kAccessesPerClockLook != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_check_ < kSignalCheckInterval) return;
    last_check_ = now;

    const PyGILState_STATE state = PyGILState_Ensure();
    if (PyErr_CheckSignals() != 0) {
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        outcome_->raised_type = pybind11::reinterpret_steal<pybind11::object>(type);
        outcome_->raised_value = pybind11::reinterpret_steal<pybind11::object>(value);
        outcome_->raised_traceback = pybind11::reinterpret_steal<pybind11::object>(traceback);
        interrupted_ = true;
    }
    PyGILState_Release(state);
}

}  // namespace lptbus::python
