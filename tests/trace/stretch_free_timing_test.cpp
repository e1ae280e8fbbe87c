// The stretch-free wire mode on the bench: a device that stretches the clock
// while the master does not read SCL back is a timing violation the monitor
// names, and at the delays the finder gives in that mode the bus meets each
// speed mode with nothing missed (streamed text at the fast delay:
// streamed_display_timing_test.cpp).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "lptbus.h"
#include "sim/bench.h"
#include "sim/trace/delay_finder.h"
#include "wire_mode.h"

namespace lptbus::sim::trace {
namespace {

constexpr std::uint64_t kAccessNs = 1000;
constexpr std::uint64_t kStretchNs = 5 * kAccessNs;  // longer than a clock's low and high at delay 0
constexpr int kPins = 0x5A;
constexpr int kDisplaySubAddress = 0;

struct Watched {
    TimingMonitor monitor;
    std::uint64_t missed_on_bench;
    int acknowledged;
};

// One expander write on a bench whose clock a device stretches after every
// SCL fall.
Watched expander_write_on_a_stretched_clock()
{
    BenchConfig config;
    config.access_ns = kAccessNs;
    config.faults.scl_stretch_ns = kStretchNs;
    Bench bench(config);
    bench.install();
    EXPECT_NE(init_iic(0), 0);
    Watched watched{TimingMonitor(bench.scl(), bench.sda()), 0, 0};
    bench.add_listener(&watched.monitor);
    watched.acknowledged = iic_tx_pcf8574(kPins, kDisplaySubAddress);
    bench.remove_listener(&watched.monitor);
    watched.missed_on_bench = bench.missed_clock_stretches();
    return watched;
}

TEST(StretchFreeTiming, AStretchTheMasterWentThroughIsAViolationOfEveryMode)
{
    const WireMode mode(false);
    const Watched watched = expander_write_on_a_stretched_clock();
    const auto missed = watched.monitor.missed_stretches();
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->count, watched.missed_on_bench);
    EXPECT_EQ(missed->first_transaction, 1U);
    EXPECT_FALSE(watched.monitor.meets(BusMode::Standard));
    EXPECT_FALSE(watched.monitor.meets(BusMode::Fast));

    std::ostringstream report;
    watched.monitor.print(report);
    EXPECT_NE(report.str().find("missed clock stretch " + std::to_string(missed->count) + " times, first at "),
              std::string::npos)
        << report.str();
}

TEST(StretchFreeTiming, AMasterThatReadsTheClockBackWaitsForTheStretch)
{
    const WireMode mode(true);
    const Watched watched = expander_write_on_a_stretched_clock();
    EXPECT_FALSE(watched.monitor.missed_stretches());
    EXPECT_EQ(watched.missed_on_bench, 0U);
    EXPECT_EQ(watched.acknowledged, 1);
}

// Without the read-back SCL is high for the delay alone, one access less
// than with it, so the finder must measure in the mode that will be used.
TEST(StretchFreeTiming, TheFoundDelaysMeetTheirModesWithNothingMissed)
{
    const WireMode mode(false);
    const DelayFinding finding = find_port_delays(kAccessNs);
    ASSERT_TRUE(finding.standard && finding.fast);
    for (const auto& [bus_mode, delay] : {std::pair{BusMode::Standard, finding.standard->port_delay},
                                          std::pair{BusMode::Fast, finding.fast->port_delay}}) {
        const TimingMonitor measured = measure_workload(kAccessNs, delay);
        EXPECT_TRUE(measured.meets(bus_mode)) << delay;
        EXPECT_FALSE(measured.missed_stretches()) << delay;
        if (delay > 0) {
            EXPECT_FALSE(measure_workload(kAccessNs, delay - 1).meets(bus_mode)) << delay;
        }
    }
}

// The bench hands the monitor its edges in batches; whatever is asked while
// it still listens answers for every edge so far, and leaving the bench
// changes nothing.
TEST(StretchFreeTiming, AMonitorStillListeningAnswersForEveryEdge)
{
    BenchConfig config;
    config.access_ns = kAccessNs;
    Bench bench(config);
    bench.install();
    ASSERT_NE(init_iic(0), 0);
    TimingMonitor monitor(bench.scl(), bench.sda());
    bench.add_listener(&monitor);
    for (int write = 0; write < 40; ++write) iic_tx_pcf8574(write, kDisplaySubAddress);
    const std::uint64_t clocks = monitor.bit_clocks();
    EXPECT_EQ(clocks, 40U * 18U) << "two bytes of nine clocks each";
    EXPECT_EQ(monitor.transactions(), 40U);
    bench.remove_listener(&monitor);
    EXPECT_EQ(monitor.bit_clocks(), clocks);
}

}  // namespace
}  // namespace lptbus::sim::trace
