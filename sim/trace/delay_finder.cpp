#include "sim/trace/delay_finder.h"

#include <map>

#include "sim/bench.h"

namespace lptbus::sim::trace {

namespace {

constexpr std::uint8_t kDisplayExpander = 0;
constexpr std::uint8_t kPlainExpander = 1;
constexpr std::uint8_t kAbsentExpander = 2;
constexpr int kWrittenPins = 0x5A;
constexpr int kSearchAllPorts = 0;

constexpr int kReadBit = 0x01;  // the address byte's direction bit
constexpr int kAcknowledge = 1;
constexpr int kNoAcknowledge = 0;

// Two bytes from one expander: the master acknowledges the first.
void read_two_bytes(const Pcf8574& expander)
{
    iic_start();
    iic_send_byte(expander.address_byte() | kReadBit);
    iic_read_byte(kAcknowledge);
    iic_read_byte(kNoAcknowledge);
    iic_stop();
}

DelayChoice choice(int port_delay, const TimingMonitor& measured)
{
    return {.port_delay = port_delay,
            .max_scl_hz = measured.max_scl_hz(),
            .typical_scl_hz = measured.typical_scl_hz()};
}

// The smallest delay in (low, high] at which `meets` holds, given that it
// holds at high and, if low >= 0, not at low.
template <class Meets>
int smallest_meeting(int low, int high, Meets meets)
{
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (meets(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace

TimingMonitor measure_workload(std::uint64_t access_ns, int port_delay)
{
    BenchConfig config;
    config.access_ns = access_ns;
    config.expanders = static_cast<std::uint8_t>((1U << kDisplayExpander) | (1U << kPlainExpander));
    config.bus_monitor = false;
    Bench bench(config);
    bench.install();
    init_iic(kSearchAllPorts);
    set_port_delay(port_delay);

    TimingMonitor monitor(bench.scl(), bench.sda());
    bench.add_listener(&monitor);
    run_workload(bench, WorkloadExpanders{kPlainExpander, kAbsentExpander}, kWrittenPins);
    bench.remove_listener(&monitor);
    bench.uninstall();
    return monitor;
}

WorkloadExpanders workload_expanders(const Bench& bench)
{
    WorkloadExpanders chosen{kDisplayExpander, std::nullopt};
    bool plain_found = false;
    for (int sub = 0; sub < kClassicExpanderCount; ++sub) {
        const auto sub_address = static_cast<std::uint8_t>(sub);
        const Pcf8574& expander = bench.expander(sub);
        if (!expander.present()) {
            if (!chosen.absent) chosen.absent = sub_address;
            continue;
        }
        const bool carries_display = bench.config().display &&
                                     expander.address() == bench.config().display_expander;
        if (!plain_found && !carries_display) {
            chosen.present = sub_address;
            plain_found = true;
        }
    }
    return chosen;
}

void run_workload(const Bench& bench, const WorkloadExpanders& expanders, std::optional<int> pins)
{
    const int written = pins ? *pins : iic_rx_pcf8574(expanders.present);
    iic_tx_pcf8574(written, expanders.present);
    iic_rx_pcf8574(expanders.present);
    if (expanders.absent) iic_tx_pcf8574(written, *expanders.absent);
    iic_rx_pcf8574(expanders.present);
    read_two_bytes(bench.expander(expanders.present));
}

DelayFinding find_port_delays(std::uint64_t access_ns, const DelayProgress& progress, int max_delay)
{
    std::map<int, TimingMonitor> measured;
    const auto at = [&](int delay) -> const TimingMonitor& {
        auto found = measured.find(delay);
        if (found == measured.end()) {
            found = measured.emplace(delay, measure_workload(access_ns, delay)).first;
            if (progress) progress(delay, found->second);
        }
        return found->second;
    };
    const auto search = [&](BusMode mode, int high) -> std::optional<DelayChoice> {
        if (!at(high).meets(mode)) return std::nullopt;
        const int delay = at(0).meets(mode) ? 0 : smallest_meeting(0, high, [&](int d) { return at(d).meets(mode); });
        return choice(delay, at(delay));
    };

    DelayFinding finding;
    finding.standard = search(BusMode::Standard, max_delay);
    finding.fast = search(BusMode::Fast, finding.standard ? finding.standard->port_delay : max_delay);
    return finding;
}

}  // namespace lptbus::sim::trace
