// Finding the adapter and driving the bus lines by hand.
#include <gtest/gtest.h>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

struct Fitting {
    PortFitting at_378;
    PortFitting at_278;
    PortFitting at_3bc;
    int selector;
    int found;
};

class FindingTheAdapter : public ::testing::TestWithParam<Fitting> {};

TEST_P(FindingTheAdapter, InitIicAnswersWithThePortThatHasIt)
{
    const Fitting f = GetParam();
    BenchConfig config;
    config.port_378 = f.at_378;
    config.port_278 = f.at_278;
    config.port_3bc = f.at_3bc;
    OnBench on(config);
    EXPECT_EQ(init_iic(f.selector), f.found);
    if (f.found != 0) {
        EXPECT_EQ(iic_ok(), 0x27);  // the whole first status byte
    }
}

constexpr PortFitting A = PortFitting::Adapter;
constexpr PortFitting E = PortFitting::Empty;
constexpr PortFitting X = PortFitting::Absent;

INSTANTIATE_TEST_SUITE_P(
    Ports, FindingTheAdapter,
    ::testing::Values(Fitting{A, X, X, 0, 0x378}, Fitting{E, A, E, 0, 0x278}, Fitting{E, E, A, 0, 0x3BC},
                      Fitting{X, X, A, 0, 0x3BC}, Fitting{A, A, X, 0, 0x278},  // the search tries 0x278 first
                      Fitting{E, E, E, 0, 0}, Fitting{A, E, E, 2, 0}, Fitting{E, A, E, 2, 0x278},
                      Fitting{A, X, X, 1, 0x378}, Fitting{A, X, X, 7, 0x378}, Fitting{E, X, A, 3, 0x3BC}));

TEST(Adapter, TheLineOperationsMoveTheNetsAndReadThemBack)
{
    OnBench on;
    ASSERT_EQ(init_iic(1), 0x378);
    sda_low();  // SDA falls while SCL is high: START
    EXPECT_FALSE(on.bench.sda());
    EXPECT_EQ(read_sda(), 0);
    scl_low();
    EXPECT_FALSE(on.bench.scl());
    EXPECT_EQ(read_scl(), 0);
    scl_high();
    sda_high();  // SDA rises while SCL is high: STOP
    EXPECT_TRUE(on.bench.sda());
    EXPECT_TRUE(on.bench.scl());
    EXPECT_EQ(read_sda(), 1);
    EXPECT_EQ(read_scl(), 1);
    EXPECT_EQ(on.bench.bus().text(), "S P\n");
}

TEST(Adapter, ReadIntShowsTheInterruptLineLevel)
{
    // /INT is active low and wired straight to status bit 5: 1 = quiet.
    BenchConfig config;
    config.expanders = 0x02;
    OnBench on(config);
    ASSERT_EQ(init_iic(1), 0x378);
    EXPECT_EQ(read_int(), 1);
    on.bench.expander(1).pull_low(4);
    EXPECT_EQ(read_int(), 0);
    EXPECT_FALSE(on.bench.level(Signal::Interrupt));
}

TEST(Adapter, ByteOutAndByteInReachTheDataRegister)
{
    BenchConfig config;
    config.data_input = 0xC3;
    OnBench on(config);
    ASSERT_EQ(init_iic(1), 0x378);
    byte_out(0xA4);  // bits 0 and 1 clear: the bus stays released
    EXPECT_EQ(on.bench.peek(0x378), 0xA4);
    EXPECT_EQ(on.bench.peek(0x37A), 0x07);
    EXPECT_EQ(byte_in(0), 0xC3);
    EXPECT_EQ(on.bench.peek(0x37A), 0x02);
    EXPECT_TRUE(on.bench.scl());
}

}  // namespace
}  // namespace lptbus::sim
