#include "sim/trace/timing_monitor.h"
#include "waveform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace lptbus::sim::trace {
namespace {

using testing::WaveProfile;
using testing::Waveform;
using P = TimingParameter;

// Exactly at the limits of each mode, so one nanosecond less breaks them.
constexpr WaveProfile kStandardEdge = {.low = 4700, .high = 5300, .hold_data = 0, .hold_start = 4000,
                                       .setup_start = 4700, .setup_stop = 4000, .bus_free = 4700};
constexpr WaveProfile kFastEdge = {.low = 1300, .high = 1200, .hold_data = 0, .hold_start = 600,
                                   .setup_start = 600, .setup_stop = 600, .bus_free = 1300};
// Fast-mode edge less 1 ns everywhere but tHIGH; SDA changes late in the
// low period, leaving 99 ns of data set-up.
constexpr WaveProfile kJustTooFast = {.low = 1299, .high = 1200, .hold_data = 1200, .hold_start = 599,
                                      .setup_start = 599, .setup_stop = 599, .bus_free = 1299};

// A write to the expander at 0x70, then a write of its address followed by
// a repeated START and a one-byte read answered with NACK.
void draw_two_transactions(Waveform& w)
{
    w.start();
    w.byte(0x70, true);
    w.byte(0x4C, true);
    w.stop();
    w.start();
    w.byte(0x70, true);
    w.repeated_start();
    w.byte(0x71, true);
    w.byte(0xA5, false);
    w.stop();
}

TEST(TimingMonitor, MeasuresEachParameterBetweenItsEdges)
{
    constexpr WaveProfile p = {.low = 3000, .high = 2000, .hold_data = 700, .hold_start = 1100,
                               .setup_start = 1300, .setup_stop = 1700, .bus_free = 1900};
    TimingMonitor monitor;
    Waveform w(monitor, p);
    draw_two_transactions(w);

    const std::pair<P, std::uint64_t> expected[] = {
        {P::ClockPeriod, p.low + p.high}, {P::Low, p.low},
        {P::High, p.high},                {P::HoldStart, p.hold_start},
        {P::SetupStart, p.setup_start},   {P::SetupData, p.low - p.hold_data},
        {P::HoldData, p.hold_data},       {P::SetupStop, p.setup_stop},
        {P::BusFree, p.bus_free}};
    for (const auto& [parameter, value] : expected) {
        const TimingStatistic& s = monitor.statistic(parameter);
        SCOPED_TRACE(std::string(parameter_name(parameter)));
        EXPECT_EQ(s.min_ns(), value);
        EXPECT_EQ(s.typical_ns(), value);
        EXPECT_EQ(s.max_ns(), value);
    }
    EXPECT_DOUBLE_EQ(monitor.max_scl_hz(), 200'000.0);
    EXPECT_EQ(monitor.transactions(), 2U);
    EXPECT_EQ(monitor.repeated_starts(), 1U);
    EXPECT_EQ(monitor.stops(), 2U);
    EXPECT_EQ(monitor.bit_clocks(), 5U * 9U);
}

TEST(TimingMonitor, TypicalIsTheMedianOfMixedIntervals)
{
    TimingMonitor monitor;
    Waveform w(monitor, kStandardEdge);
    w.start();
    for (const std::uint64_t high : {5300U, 7000U, 9000U}) {
        WaveProfile p = kStandardEdge;
        p.high = high;
        w.use(p);
        w.byte(0x70, true);
    }
    w.stop();

    const TimingStatistic& s = monitor.statistic(P::High);
    EXPECT_EQ(s.count(), 27U);
    EXPECT_EQ(s.min_ns(), 5300U);
    EXPECT_EQ(s.typical_ns(), 7000U);
    EXPECT_EQ(s.max_ns(), 9000U);
}

struct ModeCase {
    const char* name;
    WaveProfile profile;
    std::set<P> standard_violations;
    std::set<P> fast_violations;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimingLimits : public ::testing::TestWithParam<ModeCase> {};

std::set<P> violated(const TimingMonitor& monitor, BusMode mode)
{
    std::set<P> parameters;
    for (const P parameter : kTimingParameters) {
        if (monitor.violation(mode, parameter)) {
            parameters.insert(parameter);
        }
    }
    return parameters;
}

TEST_P(TimingLimits, FlagsExactlyTheParametersOutsideEachMode)
{
    TimingMonitor monitor;
    Waveform w(monitor, GetParam().profile);
    draw_two_transactions(w);

    EXPECT_EQ(violated(monitor, BusMode::Standard), GetParam().standard_violations);
    EXPECT_EQ(violated(monitor, BusMode::Fast), GetParam().fast_violations);
    EXPECT_EQ(monitor.meets(BusMode::Standard), GetParam().standard_violations.empty());
    EXPECT_EQ(monitor.meets(BusMode::Fast), GetParam().fast_violations.empty());
}

const std::set<P> kTooFastForStandard = {P::ClockPeriod, P::Low,      P::High,   P::HoldStart,
                                         P::SetupStart,  P::SetupStop, P::BusFree};

INSTANTIATE_TEST_SUITE_P(
    Modes, TimingLimits,
    ::testing::Values(
        ModeCase{"StandardEdge", kStandardEdge, {}, {}},
        ModeCase{"FastEdge", kFastEdge, kTooFastForStandard, {}},
        ModeCase{"JustTooFast", kJustTooFast,
                 {P::ClockPeriod, P::Low, P::High, P::HoldStart, P::SetupStart, P::SetupData, P::SetupStop,
                  P::BusFree},
                 {P::ClockPeriod, P::Low, P::HoldStart, P::SetupStart, P::SetupData, P::SetupStop, P::BusFree}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TimingMonitor, LocatesAShortStopSetupInItsTransaction)
{
    TimingMonitor monitor;
    Waveform w(monitor, kStandardEdge);
    w.start();
    w.byte(0x70, true);
    w.stop();
    w.start();
    w.byte(0x70, true);
    WaveProfile short_stop = kStandardEdge;
    short_stop.setup_stop = 3000;
    w.use(short_stop);
    w.stop();
    const std::uint64_t stop_ns = w.now();
    w.use(kStandardEdge);
    w.start();
    w.byte(0x72, false);
    w.stop();

    EXPECT_EQ(violated(monitor, BusMode::Standard), std::set<P>{P::SetupStop});
    EXPECT_TRUE(monitor.meets(BusMode::Fast));
    const auto& v = monitor.violation(BusMode::Standard, P::SetupStop);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->count, 1U);
    EXPECT_EQ(v->worst_ns, 3000U);
    EXPECT_EQ(v->first_time_ns, stop_ns);
    EXPECT_EQ(v->first_transaction, 2U);

    std::ostringstream report;
    monitor.print(report);
    char where[64];
    std::snprintf(where, sizeof where, "worst 3.000 us at %.3f us in transaction 2",
                  static_cast<double>(stop_ns) / 1000.0);
    EXPECT_NE(report.str().find(std::string("tSU;STO below 4.000 us 1 time, ") + where), std::string::npos)
        << report.str();
}

TEST(TimingMonitor, SlaveTakingSdaAtTheClockFallIsNoStart)
{
    // The expander pulls SDA for its acknowledge at the very instant SCL
    // falls; the bench reports the SCL edge first.
    TimingMonitor monitor;
    Waveform w(monitor, kStandardEdge);
    w.start();
    w.byte(0x71, true);
    w.byte(0xFF, false);
    w.stop();

    EXPECT_EQ(monitor.transactions(), 1U);
    EXPECT_EQ(monitor.repeated_starts(), 0U);
    EXPECT_EQ(monitor.statistic(P::HoldData).min_ns(), 0U);
    EXPECT_TRUE(monitor.meets(BusMode::Standard));
}

}  // namespace
}  // namespace lptbus::sim::trace
