#include "bench_handle.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "guarded_services.h"

namespace lptbus::python {

namespace {

// Indexed by LPTBUS_BENCH_EVENT_*.
constexpr std::array<std::string_view, 9> kEventNames = {
    "start", "repeated_start", "address_write", "address_read", "data_write", "data_read", "ack", "nack", "stop",
};

std::string pins_refused(int address)
{
    return std::string("no PCF8574 or PCF8574A on the bench at ").append(std::to_string(address));
}

}  // namespace

namespace {

// The bench the options describe, or std::invalid_argument with the bench
// library's reason.
lptbus::VirtualBench bench_from(const std::string& options)
{
    auto bench = lptbus::VirtualBench::create(options);
    if (!bench) throw std::invalid_argument(lptbus::VirtualBench::last_error());
    return std::move(*bench);
}

}  // namespace

// The bench has been switched on for a while, as real hardware has when a
// script starts: the display's power-on reset is over.
BenchHandle::BenchHandle(const std::string& options) : bench_(bench_from(options)) {}

BenchHandle::~BenchHandle() { detach(); }

void BenchHandle::attach()
{
    if (attached_) return;
    lptbus_platform services{};
    unsigned long long (*bench_clock)(void*) = nullptr;
    void* bench_clock_context = nullptr;
    lptbus_bench_services(bench_.handle(), &services, &bench_clock, &bench_clock_context);
    // Python's services go in front of the bench's: they let Ctrl-C in and
    // keep the console text, which the bench records too.
    GuardedServices::instance().wrap(services, true);
    // The display driver times the display by the bench's simulated clock,
    // not the host's: the bench may run slower or faster than real time.
    lptbus_get_clock(&found_clock_, &found_clock_context_);
    lptbus_set_clock(bench_clock, bench_clock_context);
    set_attached_bench_lock(&lock_);
    attached_ = true;
}

void BenchHandle::detach()
{
    // A trace still open is finished; a failure to write it is Python's to
    // hear from stop_trace(), called before.
    stop_trace();
    if (!attached_) return;
    lptbus_set_clock(found_clock_, found_clock_context_);
    GuardedServices::instance().unwrap();
    set_attached_bench_lock(nullptr);
    attached_ = false;
}

std::vector<BusEventRow> BenchHandle::events() const
{
    std::vector<BusEventRow> rows;
    for (const lptbus_bench_event& event : bench_.events()) {
        const auto kind = static_cast<std::size_t>(event.kind);
        rows.emplace_back(kind < kEventNames.size() ? kEventNames[kind] : "unknown", event.byte, event.time_ns);
    }
    return rows;
}

int BenchHandle::pins(int address) const
{
    const auto levels = bench_.pins(address);
    if (!levels) throw std::invalid_argument(pins_refused(address));
    return *levels;
}

void BenchHandle::set_pins_pulled(int address, int mask)
{
    if (mask < 0 || mask > std::numeric_limits<std::uint8_t>::max() || !bench_.pull_pins(address, static_cast<std::uint8_t>(mask))) {
        throw std::invalid_argument(pins_refused(address).append(", or the mask is not 0-255"));
    }
}

void BenchHandle::set_faults(const std::string& faults)
{
    if (!bench_.set_faults(faults)) throw std::invalid_argument(lptbus::VirtualBench::last_error());
}

std::string BenchHandle::start_trace(const std::string& path)
{
    return bench_.start_vcd(path) ? std::string() : lptbus::VirtualBench::last_error();
}

std::string BenchHandle::stop_trace()
{
    return bench_.stop_vcd() ? std::string() : lptbus::VirtualBench::last_error();
}

std::vector<BenchOptionRow> BenchHandle::options()
{
    std::vector<BenchOptionRow> rows;
    lptbus_bench_option option{};
    for (size_t i = 0; lptbus_bench_option_info(i, &option) == LPTBUS_OK; ++i) {
        rows.emplace_back(option.name, option.kind, option.group, option.lowest, option.highest,
                          option.default_value, option.python);
    }
    return rows;
}

std::vector<DeviceTypeRow> BenchHandle::device_types()
{
    std::vector<DeviceTypeRow> rows;
    const char* name = nullptr;
    const char* description = nullptr;
    int lowest = 0;
    int highest = 0;
    for (size_t i = 0; lptbus_bench_device_type(i, &name, &description, &lowest, &highest) == LPTBUS_OK; ++i) {
        rows.emplace_back(name, description, lowest, highest);
    }
    return rows;
}

}  // namespace lptbus::python
