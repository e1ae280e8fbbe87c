#include "sim/trace/delay_finder.h"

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

void run_workload(const Bench& bench)
{
    iic_tx_pcf8574(kWrittenPins, kPlainExpander);
    iic_rx_pcf8574(kPlainExpander);
    iic_tx_pcf8574(kWrittenPins, kAbsentExpander);
    iic_rx_pcf8574(kPlainExpander);
    read_two_bytes(bench.expander(kPlainExpander));
}

DelayChoice choice(int port_delay, const TimingMonitor& measured)
{
    return {.port_delay = port_delay,
            .max_scl_hz = measured.max_scl_hz(),
            .typical_scl_hz = measured.typical_scl_hz()};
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
    run_workload(bench);
    bench.remove_listener(&monitor);
    bench.uninstall();
    return monitor;
}

DelayFinding find_port_delays(std::uint64_t access_ns, const DelayProgress& progress, int max_delay)
{
    DelayFinding finding;
    for (int delay = 0; delay <= max_delay && !finding.standard; ++delay) {
        const TimingMonitor measured = measure_workload(access_ns, delay);
        if (progress) {
            progress(delay, measured);
        }
        if (!finding.fast && measured.meets(BusMode::Fast)) {
            finding.fast = choice(delay, measured);
        }
        if (measured.meets(BusMode::Standard)) {
            finding.standard = choice(delay, measured);
        }
    }
    return finding;
}

}  // namespace lptbus::sim::trace
