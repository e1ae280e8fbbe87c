// Bus recovery on the bench: a slave stuck in the middle of a byte, freed by
// clock pulses and a STOP; and the lines that no pulse can free.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

constexpr int kPort = 0x378;
// Past the library's wait on SCL, at the bench's default 1 us an access.
constexpr std::uint64_t kStretchPastTheBoundNs = (LPTBUS_SCL_WAIT_READS + 1'000) * std::uint64_t{1'000};

struct Stuck {
    const char* name;
    void (*inject)(Faults&);
    int status;
    lptbus_i2c_recovery found;
    std::uint64_t stops;  // STOPs the bus saw
};

class RecoveringTheBus : public ::testing::TestWithParam<Stuck> {};

TEST_P(RecoveringTheBus, ReportsWhatItFoundAndWhatItDid)
{
    BenchConfig config;
    GetParam().inject(config.faults);
    OnBench on(config);

    lptbus_i2c_recovery found{-1, -1, -1, -1};
    EXPECT_EQ(lptbus_i2c_recover(0, &found), GetParam().status);
    EXPECT_EQ(found.port, GetParam().found.port);
    EXPECT_EQ(found.state, GetParam().found.state);
    EXPECT_EQ(found.clocks, GetParam().found.clocks);
    EXPECT_EQ(found.released, GetParam().found.released);
    EXPECT_EQ(on.bench.bus().counts().stops, GetParam().stops);
    EXPECT_EQ(on.bench.peek(kPort), 0x00) << "both drivers let go";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecoveringTheBus,
    ::testing::Values(
        Stuck{"AlreadyFree", [](Faults&) {}, LPTBUS_OK, {kPort, LPTBUS_BUS_FREE, 0, 0}, 0},
        Stuck{"FreedAfterOneClock", [](Faults& f) { f.sda_held_for_clocks = 1; }, LPTBUS_OK,
              {kPort, LPTBUS_BUS_FREED, 1, 1}, 1},
        Stuck{"FreedAfterThreeClocks", [](Faults& f) { f.sda_held_for_clocks = 3; }, LPTBUS_OK,
              {kPort, LPTBUS_BUS_FREED, 3, 3}, 1},
        Stuck{"FreedAtTheNinthClock", [](Faults& f) { f.sda_held_for_clocks = 9; }, LPTBUS_OK,
              {kPort, LPTBUS_BUS_FREED, 9, 9}, 1},
        Stuck{"OneClockTooMany", [](Faults& f) { f.sda_held_for_clocks = 10; }, LPTBUS_ERROR_SDA_HELD,
              {kPort, LPTBUS_BUS_SDA_HELD, 9, 0}, 0},
        Stuck{"SdaHeldForGood", [](Faults& f) { f.sda_stuck_low = true; }, LPTBUS_ERROR_SDA_HELD,
              {kPort, LPTBUS_BUS_SDA_HELD, 9, 0}, 0},
        Stuck{"SclHeldLow", [](Faults& f) { f.scl_stuck_low = true; }, LPTBUS_ERROR_TIMEOUT,
              {kPort, LPTBUS_BUS_SCL_HELD, 0, 0}, 0},
        Stuck{"ClockStretchedPastTheBound",
              [](Faults& f) {
                  f.sda_held_for_clocks = 3;
                  f.scl_stretch_ns = kStretchPastTheBoundNs;
              },
              LPTBUS_ERROR_TIMEOUT, {kPort, LPTBUS_BUS_SCL_HELD, 1, 0}, 0},
        Stuck{"NoAdapter", [](Faults& f) { f.adapter_absent = true; }, LPTBUS_ERROR_NO_DEVICE,
              {0, LPTBUS_BUS_FREE, 0, 0}, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Recovery, AnAdapterUnpluggedSinceTheOpenIsNoDeviceNotAHeldClock)
{
    OnBench on;
    ASSERT_EQ(init_iic(0), kPort);
    Faults unplugged = on.bench.faults();
    unplugged.adapter_absent = true;
    on.bench.set_faults(unplugged);

    lptbus_i2c_recovery found{-1, -1, -1, -1};
    EXPECT_EQ(lptbus_i2c_recover(0, &found), LPTBUS_ERROR_NO_DEVICE);
    EXPECT_EQ(found.port, 0);
    EXPECT_EQ(found.state, LPTBUS_BUS_FREE);
    EXPECT_EQ(found.clocks, 0);
}

TEST(Recovery, FreesTheBusSoThatTheProbePassesAgain)
{
    BenchConfig config;
    config.faults.sda_held_for_clocks = 3;
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0) << "the probe turns down a port whose SDA reads low";

    ASSERT_EQ(lptbus_i2c_recover(0, nullptr), LPTBUS_OK);
    EXPECT_TRUE(on.bench.sda());
    EXPECT_TRUE(on.bench.scl());
    ASSERT_EQ(init_iic(0), kPort);
    EXPECT_EQ(iic_tx_pcf8574(0x5A, 0), 1);
    EXPECT_EQ(on.bench.expander(0).pins(), 0x5A);
}

TEST(Recovery, WorksOnTheOpenPortAndIgnoresTheSelector)
{
    OnBench on;
    ASSERT_EQ(init_iic(1), kPort);
    on.bench.hold_sda_low(2);

    lptbus_i2c_recovery found{};
    EXPECT_EQ(lptbus_i2c_recover(2, &found), LPTBUS_OK);  // 0x278 is not fitted
    EXPECT_EQ(found.port, kPort);
    EXPECT_EQ(found.state, LPTBUS_BUS_FREED);
    EXPECT_EQ(found.clocks, 2);
    EXPECT_EQ(found.released, 2);
    EXPECT_EQ(init_iic(1), kPort);
}

TEST(Recovery, ASlaveThatStretchesTheClockIsWaitedFor)
{
    BenchConfig config;
    config.faults.sda_held_for_clocks = 2;
    config.faults.scl_stretch_ns = 50'000;
    OnBench on(config);

    lptbus_i2c_recovery found{};
    EXPECT_EQ(lptbus_i2c_recover(0, &found), LPTBUS_OK);
    EXPECT_EQ(found.state, LPTBUS_BUS_FREED);
    EXPECT_EQ(found.clocks, 2);
}

TEST(Recovery, AHeldClockCostsOneStretchBound)
{
    BenchConfig config;
    config.faults.scl_stuck_low = true;
    OnBench on(config);
    ASSERT_EQ(lptbus_i2c_recover(0, nullptr), LPTBUS_ERROR_TIMEOUT);
    EXPECT_LT(on.bench.accesses(), static_cast<std::uint64_t>(LPTBUS_SCL_WAIT_READS) + 100);
}

}  // namespace
}  // namespace lptbus::sim
