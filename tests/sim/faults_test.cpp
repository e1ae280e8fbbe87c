// Faults on the bench and what the library makes of them. None may hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::count_lines;
using testing::OnBench;

BenchConfig with(void (*fault)(Faults&))
{
    BenchConfig config;
    fault(config.faults);
    return config;
}

struct ProbeFault {
    const char* name;
    void (*inject)(Faults&);
    int control_left;  // what the probe leaves in the control register
};

class FaultsTheProbeSees : public ::testing::TestWithParam<ProbeFault> {};

TEST_P(FaultsTheProbeSees, InitIicFindsNoAdapter)
{
    OnBench on(with(GetParam().inject));
    EXPECT_EQ(init_iic(0), 0);
    EXPECT_EQ(init_iic(1), 0);
    EXPECT_EQ(on.bench.peek(0x37A), GetParam().control_left);
    EXPECT_EQ(on.bench.peek(0x378), 0x00);  // both lines released on the way out
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultsTheProbeSees,
    ::testing::Values(ProbeFault{"AdapterAbsent", [](Faults& f) { f.adapter_absent = true; }, 0x02},
                      ProbeFault{"LoopbackBroken", [](Faults& f) { f.loopback_broken = true; }, 0x0A},
                      ProbeFault{"StatusReadsFF", [](Faults& f) { f.status_reads_ff = true; }, 0x02},
                      ProbeFault{"SdaStuckLow", [](Faults& f) { f.sda_stuck_low = true; }, 0x02},
                      ProbeFault{"SdaHeldBySlave", [](Faults& f) { f.sda_held_for_clocks = 3; }, 0x02}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Faults, AStatusRegisterReadingFFReadsAsBothLinesLowAndTheInterruptQuiet)
{
    OnBench on;
    ASSERT_EQ(init_iic(1), 0x378);
    Faults f;
    f.status_reads_ff = true;
    on.bench.set_faults(f);
    EXPECT_EQ(get_status(0), 0xFF);
    EXPECT_EQ(read_sda(), 0);
    EXPECT_EQ(read_scl(), 0);
    EXPECT_EQ(read_int(), 1);
}

TEST(Faults, SclStuckLowPassesTheProbeButEveryClockWaitGivesUp)
{
    OnBench on(with([](Faults& f) { f.scl_stuck_low = true; }));
    ASSERT_EQ(init_iic(1), 0x378);  // the probe never looks at SCL
    const std::uint64_t before = on.bench.accesses();
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 0);
    EXPECT_EQ(iic_rx_pcf8574(0), 0);
    // Each wait for SCL gives up after the library's bound of status reads.
    EXPECT_LT(on.bench.accesses() - before, 1'000'000u);
    EXPECT_EQ(on.bench.expander(0).latch(), 0xFF);
    EXPECT_EQ(on.bench.bus().text(), "");
}

// Hears how long SCL stays low each time it falls.
struct SclLowTimes : SignalListener {
    void on_signal(std::uint64_t time_ns, Signal signal, bool level) override
    {
        if (signal != Signal::Scl) return;
        if (!level) {
            fell = time_ns;
        } else if (fell != 0) {
            shortest = std::min(shortest, time_ns - fell);
            ++periods;
        }
    }
    std::uint64_t fell = 0;
    std::uint64_t shortest = UINT64_MAX;
    int periods = 0;
};

TEST(Faults, AShortClockStretchOnlySlowsTheBusDown)
{
    OnBench on(with([](Faults& f) { f.scl_stretch_ns = 10'000; }));
    ASSERT_EQ(init_iic(1), 0x378);
    SclLowTimes scl;
    on.bench.add_listener(&scl);
    EXPECT_EQ(iic_tx_pcf8574(0x5A, 0), 1);
    EXPECT_EQ(on.bench.expander(0).latch(), 0x5A);
    EXPECT_EQ(scl.periods, 1 + 2 * 9);  // after the START, then nine clocks a byte
    EXPECT_GE(scl.shortest, 10'000u);
}

TEST(Faults, AStretchLongerThanTheLibraryWaitsFailsTheTransfer)
{
    OnBench on(with([](Faults& f) { f.scl_stretch_ns = 200'000'000; }));
    ASSERT_EQ(init_iic(1), 0x378);
    EXPECT_EQ(iic_tx_pcf8574(0x5A, 0), 0);
    EXPECT_EQ(on.bench.expander(0).latch(), 0xFF);
}

TEST(Faults, AnAbsentDisplayExpanderReadsAsANeverBusyDisplayAtAddressZero)
{
    OnBench on(with([](Faults& f) { f.absent_expanders = 0x01; }));
    ASSERT_EQ(init_iic(1), 0x378);
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 0);
    EXPECT_EQ(iic_rx_pcf8574(0), 0);
    lcd_init();
    EXPECT_EQ(lcd_get_adress(), 0);
    EXPECT_EQ(lcd_wchar('A'), 0);
    EXPECT_EQ(on.bench.take_console(), "");
    EXPECT_EQ(on.bench.display().instructions_executed(), 0u);
}

TEST(Faults, AnExpanderThatRefusesDataBytesLatchesNothing)
{
    OnBench on(with([](Faults& f) { f.nack_data_expanders = 0x01; }));
    ASSERT_EQ(init_iic(1), 0x378);
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 0);
    EXPECT_EQ(on.bench.expander(0).latch(), 0xFF);
    EXPECT_EQ(iic_rx_pcf8574(0), 0xFF);  // reads still work
    EXPECT_EQ(on.bench.bus().text(), "S 0x38 W A | 08 N | Sr 0x38 R A | ff N | P\n");
}

TEST(Faults, ADisplayBusyForEverMakesEveryPollGiveUp)
{
    OnBench on(with([](Faults& f) { f.display_busy_forever = true; }));
    ASSERT_EQ(init_iic(1), 0x378);
    lcd_init();
    // Six instructions, each after a poll of ten busy tries.
    EXPECT_EQ(count_lines(on.bench.take_console(), "TimeOut busy\n"), 60);
    // The four initialisation nibbles go out unpolled, into a busy display.
    EXPECT_EQ(on.bench.display().violation_count(), 4u);
    EXPECT_EQ(lcd_instr(0x01), 0);
    EXPECT_EQ(lcd_get_adress(), -1);
    EXPECT_EQ(count_lines(on.bench.take_console(), "TimeOut busy\n"), 20);
}

// Bus recovery: a slave left in the middle of a byte holds SDA low. Clock
// pulses on SCL let it finish; after the third it lets go.
TEST(Faults, ASlaveHoldingSdaLetsGoAfterItsClockPulses)
{
    OnBench on;
    ASSERT_EQ(init_iic(1), 0x378);
    on.bench.hold_sda_low(3);
    EXPECT_EQ(read_sda(), 0);
    int pulses = 0;
    while (read_sda() == 0 && pulses < 9) {
        scl_low();
        scl_high();
        ++pulses;
    }
    EXPECT_EQ(pulses, 3);
    iic_stop();
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 1);
}

TEST(Faults, FaultsCanComeAndGoOnARunningBench)
{
    OnBench on;
    ASSERT_EQ(init_iic(1), 0x378);
    Faults f;
    f.absent_expanders = 0x01;
    on.bench.set_faults(f);
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 0);
    on.bench.set_faults(Faults{});
    EXPECT_EQ(iic_tx_pcf8574(0x08, 0), 1);
}

}  // namespace
}  // namespace lptbus::sim
