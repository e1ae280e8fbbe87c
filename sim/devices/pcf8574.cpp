// The expander's pins and its bus timing check; the bus side is the shared
// slave engine (sim/devices/i2c_slave.h).
#include "sim/devices/pcf8574.h"

#include <cstdio>

namespace lptbus::sim {
namespace {

// The part is rated for standard mode: SCL up to 100 kHz and every interval
// at least the standard-mode minimum (the datasheet's bus timing table).
constexpr const ModeLimits& kRating = kStandardMode;

std::string microseconds(std::uint64_t ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f us", static_cast<double>(ns) / 1000.0);
    return text;
}

}  // namespace

Pcf8574::Pcf8574(std::uint8_t address, bool check_timing) : I2cSlave(address)
{
    if (check_timing) watch_edges();
}

Pcf8574::Pcf8574(const DevicePlacement& placement, const BenchConfig& config)
    : Pcf8574(placement.address, config.check_expander_timing)
{
}

// Outputs change at the data acknowledge.
void Pcf8574::received(std::uint8_t byte)
{
    latch_ = byte;
    ++bytes_written_;
    snapshot_ = static_cast<std::uint8_t>(latch_ & ~(outside_ | attached_pull_));
    update_pins();
}

// Inputs are captured at the acknowledge before each byte sent.
std::uint8_t Pcf8574::next_to_send()
{
    ++bytes_read_;
    snapshot_ = pins_;
    update_pins();
    return pins_;
}

void Pcf8574::pull_low(int k)
{
    set_pulled_from_outside(static_cast<std::uint8_t>(outside_ | (1u << k)));
}

void Pcf8574::release(int k)
{
    set_pulled_from_outside(static_cast<std::uint8_t>(outside_ & ~(1u << k)));
}

void Pcf8574::set_pulled_from_outside(std::uint8_t mask)
{
    outside_ = mask;
    update_pins();
}

std::uint8_t Pcf8574::attach(PinDevice& device)
{
    attached_.push_back(&device);
    return pins_;
}

// A pin is high while its latch bit is 1 and nothing pulls it low. Devices
// on the pins may answer a change by pulling pins themselves (a display
// driving DB4-DB7 while E is high): loop until the pins hold still.
void Pcf8574::update_pins()
{
    for (;;) {
        const auto pins = static_cast<std::uint8_t>(latch_ & ~(outside_ | attached_pull_));
        if (pins == pins_) break;
        const std::uint8_t before = pins_;
        pins_ = pins;
        std::uint8_t pull = 0;
        for (PinDevice* device : attached_) pull |= device->on_pins(before, pins);
        attached_pull_ = pull;
    }
    interrupt_ = present() && pins_ != snapshot_;
    if (plugged_in()) {
        board().interrupt().drive(interrupt_driver_, interrupt_);
        board().resolve_interrupt();
    }
}

void Pcf8574::presence_changed()
{
    if (!present() && plugged_in()) {
        interrupt_ = false;
        board().interrupt().drive(interrupt_driver_, false);
        board().resolve_interrupt();
    }
    I2cSlave::presence_changed();
}

void Pcf8574::on_edge(Signal net, bool level)
{
    check(net == Signal::Scl ? meter_.on_scl(now(), level) : meter_.on_sda(now(), level));
}

void Pcf8574::check(const Intervals& intervals)
{
    for (const Interval& interval : intervals) {
        const std::uint64_t limit = kRating.minimum(interval.parameter);
        if (interval.ns < limit) {
            timing_violations_.add(BusTimingViolation{interval.parameter, interval.ns, limit, interval.at_ns});
        }
    }
}

std::string Pcf8574::timing_violations_text() const
{
    std::string text;
    for (const BusTimingViolation& v : timing_violations()) {
        const std::string_view name =
            v.parameter == TimingParameter::ClockPeriod ? "clock period" : parameter_name(v.parameter);
        text += microseconds(v.time_ns) + ": " + std::string(name) + " " + microseconds(v.measured_ns) +
                ", below " + microseconds(v.limit_ns) + "\n";
    }
    return text;
}

}  // namespace lptbus::sim
