#include "sim/trace/delay_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace lptbus::sim::trace {
namespace {

// With d the port delay and one port access taking A = 1 us: every line
// change is one write followed by d reads, and after each SCL release one
// status read finds SCL high. The shortest intervals on the wire, counted in
// accesses from one write to the next:
//   tLOW      d + 1   between two received bits: scl_low, d reads, scl_high
//   tHIGH     d + 2   in a sent bit: scl_high, d reads, 1 poll, scl_low
//   period   2d + 4   two received bits: d + 1 low, then d + 3 high
//                     (d reads, 1 poll, 1 read of SDA)
//   tHD;STA  2d + 1   tSU;STA and tSU;STO 2d + 2   tSU;DAT d + 1   tBUF 4d + 4
// Standard mode: tLOW = (d + 1) us >= 4.7 us first holds at d = 4. There
// the period is 12 us >= 10 us, so fSCL = 1 / 12 us = 83.3 kHz; tHIGH 6 us,
// tHD;STA 9 us, tSU;STA and tSU;STO 10 us, tBUF 20 us all meet their limits.
// Fast mode: tLOW = (d + 1) us >= 1.3 us first holds at d = 1. There the
// period is 6 us >= 2.5 us, so fSCL = 166.7 kHz, and every other interval is
// at least 2 us against limits of at most 1.3 us.
TEST(DelayFinder, OneMicrosecondAccessMatchesTheHandCalculation)
{
    constexpr std::uint64_t kAccessNs = 1000;
    std::vector<int> tried;
    const DelayFinding finding =
        find_port_delays(kAccessNs, [&](int delay, const TimingMonitor&) { tried.push_back(delay); });

    ASSERT_TRUE(finding.standard);
    EXPECT_EQ(finding.standard->port_delay, 4);
    EXPECT_DOUBLE_EQ(finding.standard->max_scl_hz, 1e9 / 12'000.0);
    ASSERT_TRUE(finding.fast);
    EXPECT_EQ(finding.fast->port_delay, 1);
    EXPECT_DOUBLE_EQ(finding.fast->max_scl_hz, 1e9 / 6'000.0);
    // Bisection: each delay measured once, about log2 of the range per mode.
    std::vector<int> distinct = tried;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_LE(tried.size(), 2U * 15U);
}

// Meeting a mode is monotonic in the delay, so bisection finds the same
// smallest delay as trying them one by one, at any access time.
TEST(DelayFinder, BisectionAgreesWithTryingEveryDelay)
{
    for (const std::uint64_t access_ns : {1ULL, 100ULL, 333ULL, 2000ULL}) {
        const DelayFinding finding = find_port_delays(access_ns);
        ASSERT_TRUE(finding.standard && finding.fast) << access_ns;
        for (const auto& [mode, found] : {std::pair{BusMode::Standard, finding.standard->port_delay},
                                          std::pair{BusMode::Fast, finding.fast->port_delay}}) {
            EXPECT_TRUE(measure_workload(access_ns, found).meets(mode)) << access_ns;
            if (found > 0) {
                EXPECT_FALSE(measure_workload(access_ns, found - 1).meets(mode)) << access_ns;
            }
        }
    }
}

}  // namespace
}  // namespace lptbus::sim::trace
