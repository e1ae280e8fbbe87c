// Finding the adapter: the probe's exact accesses, its failure paths, the
// port selectors and the control byte given back by deinit_iic.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "port/port_state.h"

namespace lptbus::test {
namespace {

constexpr int kData = 0x378;
constexpr int kStatus = 0x379;
constexpr int kControl = 0x37A;

TEST(Probe, PassesAndReturnsTheWholeFirstStatusByte)
{
    FakePort port;
    set_port_delay(1);
    EXPECT_EQ(init_iic(1), kData);
    const std::vector<Access> expected = {
        rd(kControl, 0x00),                       // saved for deinit_iic
        wr(kControl, 0x02), rd(kStatus, 0x07), rd(kStatus, 0x07),
        wr(kControl, 0x0A), rd(kData, 0x00), rd(kData, 0x00), rd(kStatus, 0x17),
        wr(kControl, 0x02), rd(kData, 0x00), rd(kData, 0x00), rd(kStatus, 0x07),
        wr(kData, 0x00),
    };
    EXPECT_EQ(port.take(), expected);
    EXPECT_EQ(iic_ok(), 0x07) << "the first status byte, not 1";
}

struct ProbeFailure {
    const char *name;
    std::deque<int> statuses;
    std::vector<Access> accesses;  // after the saved-control read
    int control_left;
};

void PrintTo(const ProbeFailure &c, std::ostream *out)
{
    *out << c.name;
}

std::string ProbeFailureName(const ::testing::TestParamInfo<ProbeFailure> &case_info)
{
    return case_info.param.name;
}

class ProbeFails : public ::testing::TestWithParam<ProbeFailure> {};

TEST_P(ProbeFails, LeavesBothLinesReleasedAndNoPortOpen)
{
    FakePort port;
    port.control[kData] = 0x5C;
    port.data[kData] = 0x03;
    port::port_data = 0x03;
    port.scripted_status = GetParam().statuses;
    EXPECT_EQ(init_iic(1), 0);
    std::vector<Access> expected = {rd(kControl, 0x5C)};
    expected.insert(expected.end(), GetParam().accesses.begin(), GetParam().accesses.end());
    expected.push_back(wr(kData, 0x00));
    EXPECT_EQ(port.take(), expected);
    EXPECT_EQ(port.control[kData], GetParam().control_left);
    EXPECT_EQ(port::port_base, 0);
    EXPECT_EQ(port::port_data, 0);
    EXPECT_EQ(port::port_saved_control, 0x5C) << "saved whether or not the probe passes";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProbeFails,
    ::testing::Values(
        ProbeFailure{"FirstStatusZero", {0x00, 0x07},
                     {wr(kControl, 0x02), rd(kStatus, 0x00), rd(kStatus, 0x07)}, 0x02},
        ProbeFailure{"SdaReadsLow", {0x07, 0x47},
                     {wr(kControl, 0x02), rd(kStatus, 0x07), rd(kStatus, 0x47)}, 0x02},
        ProbeFailure{"LoopbackDoesNotFollowSet", {0x07, 0x07, 0x07},
                     {wr(kControl, 0x02), rd(kStatus, 0x07), rd(kStatus, 0x07),
                      wr(kControl, 0x0A), rd(kStatus, 0x07)},
                     0x0A},
        ProbeFailure{"LoopbackStuckSet", {0x07, 0x07, 0x17, 0x17},
                     {wr(kControl, 0x02), rd(kStatus, 0x07), rd(kStatus, 0x07),
                      wr(kControl, 0x0A), rd(kStatus, 0x17), wr(kControl, 0x02),
                      rd(kStatus, 0x17)},
                     0x02}),
    ProbeFailureName);

TEST(Probe, SdaLowOnlyInTheFirstByteStillPasses)
{
    FakePort port;
    port.scripted_status = {0x47, 0x07};
    EXPECT_EQ(init_iic(1), kData);
    EXPECT_EQ(iic_ok(), 0x07);
}

TEST(PortSelection, NamedSelectorsMapToTheirPort)
{
    struct Case { int selector; int port; };
    for (const Case c : {Case{1, 0x378}, Case{2, 0x278}, Case{3, 0x3BC}, Case{5, 0x378},
                         Case{-1, 0x378}}) {
        FakePort port;
        port.adapters = {c.port};
        port.control[c.port] = 0xC4;
        EXPECT_EQ(init_iic(c.selector), c.port) << c.selector;
        EXPECT_EQ(port.take().front(), rd(c.port + 2, 0xC4)) << c.selector;
        EXPECT_EQ(port::port_saved_control, 0xC4);
    }
}

TEST(PortSelection, SearchProbesInItsOwnOrderAndSavesNoControlByte)
{
    FakePort port;
    port::port_saved_control = 0x11;
    EXPECT_EQ(init_iic(0), 888);
    std::vector<int> probed;  // ports whose control register received the probe's first byte
    for (const Access &access : port.accesses) {
        EXPECT_NE(access.kind == Access::Read && (access.address & 3) == 2, true)
            << "no control register is read under search";
        if (access == wr(access.address, 0x02) && (access.address & 3) == 2 &&
            (probed.empty() || probed.back() != access.address - 2))
            probed.push_back(access.address - 2);
    }
    EXPECT_EQ(probed, (std::vector<int>{0x278, 0x3BC, 0x378}));
    EXPECT_EQ(port.control[0x278], 0x02);
    EXPECT_EQ(port.data[0x3BC], 0x00);
    EXPECT_EQ(port::port_saved_control, 0x11);
}

TEST(PortSelection, NoAdapterAnywhereLeavesNoPortOpen)
{
    FakePort port;
    port.adapters = {};
    port.control[0x278] = 0x02;
    EXPECT_EQ(init_iic(0), 0);
    EXPECT_EQ(port::port_base, 0);
    EXPECT_EQ(port::port_data, 0);
    // A port with nothing on it reads 0xFF: SDA reads low, so each probe
    // stops after its two status reads.
    EXPECT_EQ(port.status_reads(), 6);
}

TEST(Deinit, GivesBackTheControlByteOfTheLastNamedPort)
{
    FakePort port;
    port.adapters = {0x378};
    port.control[0x278] = 0xE4;
    EXPECT_EQ(init_iic(2), 0) << "no adapter on 0x278";
    EXPECT_EQ(port::port_saved_control, 0xE4);
    EXPECT_EQ(init_iic(0), 0x378);
    port.take();
    EXPECT_EQ(deinit_iic(), 0);
    EXPECT_EQ(deinit_iic(), 0);
    EXPECT_EQ(port.take(), (std::vector<Access>{wr(0x37A, 0xE4), wr(0x37A, 0xE4)}));
    EXPECT_EQ(port::port_base, 0x378) << "the port stays open";
    sda_low();
    EXPECT_EQ(port.take().front(), wr(0x378, 0x02));
}

TEST(Deinit, AfterOnlySearchingWritesZero)
{
    FakePort port;
    ASSERT_EQ(init_iic(0), 0x378);
    port.take();
    deinit_iic();
    EXPECT_EQ(port.take(), std::vector<Access>{wr(0x37A, 0x00)});
}

TEST(Probe, DelayIsTheLoopbackSettleTimeAndSurvivesInitAndDeinit)
{
    FakePort port;
    set_port_delay(3);
    ASSERT_EQ(init_iic(1), kData);
    int settle_reads = 0;
    for (const Access &access : port.accesses) settle_reads += access == rd(kData, 0x00);
    EXPECT_EQ(settle_reads, 12) << "two delays after each loop-back change";
    deinit_iic();
    EXPECT_EQ(port::port_delay, 3);
}

}  // namespace
}  // namespace lptbus::test
