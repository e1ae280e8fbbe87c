// What the probe sees on a port, reported without opening it: the exact
// accesses, each field against the state of the port, and which ports a
// selector covers.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "port/port_state.h"

// The report is a C struct of the global namespace, where these must be
// found.
static bool operator==(const lptbus_port_report &a, const lptbus_port_report &b)
{
    return a.address == b.address && a.status == b.status && a.loopback_set == b.loopback_set &&
           a.loopback_clear == b.loopback_clear && a.sda_low == b.sda_low && a.scl_low == b.scl_low;
}

static void PrintTo(const lptbus_port_report &r, std::ostream *out)
{
    *out << std::hex << "{port " << r.address << " status " << r.status << " set " << r.loopback_set
         << " clear " << r.loopback_clear << " sda_low " << r.sda_low << " scl_low " << r.scl_low << "}";
}

namespace lptbus::test {
namespace {

constexpr int kData = 0x378;
constexpr int kStatus = 0x379;
constexpr int kControl = 0x37A;

TEST(PortReport, ReleasesTheLinesThenTestsTheLoopbackBothWays)
{
    FakePort port;
    set_port_delay(1);
    lptbus_port_report report{};
    EXPECT_EQ(lptbus_probe_ports(1, &report, 1), 1);
    const std::vector<Access> expected = {
        wr(kData, 0x00),     wr(kControl, 0x02), rd(kStatus, 0x07),
        wr(kControl, 0x0A),  rd(kData, 0x00),    rd(kData, 0x00),    rd(kStatus, 0x17),
        wr(kControl, 0x02),  rd(kData, 0x00),    rd(kData, 0x00),    rd(kStatus, 0x07),
    };
    EXPECT_EQ(port.take(), expected);
    EXPECT_EQ(report, (lptbus_port_report{kData, 0x07, 1, 1, 0, 0}));
    EXPECT_EQ(port::port_base, 0) << "no port is opened";
}

struct Seen {
    const char *name;
    std::function<void(FakePort &)> condition;
    lptbus_port_report report;
};

void PrintTo(const Seen &c, std::ostream *out)
{
    *out << c.name;
}

class PortReportFields : public ::testing::TestWithParam<Seen> {};

TEST_P(PortReportFields, DescribeThePortAsTheProbeSeesIt)
{
    FakePort port;
    GetParam().condition(port);
    lptbus_port_report report{};
    lptbus_probe_ports(1, &report, 1);
    EXPECT_EQ(report, GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, PortReportFields,
    ::testing::Values(
        Seen{"AdapterOnAnIdleBus", [](FakePort &) {}, {kData, 0x07, 1, 1, 0, 0}},
        Seen{"SlaveHoldsSda", [](FakePort &p) { p.sda_stuck_low = true; }, {kData, 0x47, 1, 1, 1, 0}},
        Seen{"SlaveHoldsScl", [](FakePort &p) { p.scl_stuck_low = true; }, {kData, 0x0F, 1, 1, 0, 1}},
        Seen{"LoopbackBroken", [](FakePort &p) { p.loopback_broken = true; }, {kData, 0x07, 0, 1, 0, 0}},
        Seen{"LoopbackStuckSet", [](FakePort &p) { p.scripted_status = {0x17, 0x17, 0x17}; },
             {kData, 0x17, 1, 0, 0, 0}},
        Seen{"NothingOnThePort", [](FakePort &p) { p.adapters = {}; }, {kData, 0xFF, 1, 0, 1, 1}}));

TEST(PortReport, SearchCoversItsPortsInOrderAndOnlyAsManyAsThereIsRoomFor)
{
    FakePort port;
    EXPECT_EQ(lptbus_probe_ports(0, nullptr, 3), 3);
    EXPECT_EQ(lptbus_probe_ports(0, nullptr, 0), 3);
    EXPECT_TRUE(port.take().empty()) << "no room, no port touched";

    lptbus_port_report reports[3] = {};
    EXPECT_EQ(lptbus_probe_ports(0, reports, 2), 3);
    EXPECT_EQ(reports[0].address, 0x278);
    EXPECT_EQ(reports[1].address, 0x3BC);
    EXPECT_EQ(reports[2].address, 0) << "left alone";
    for (const Access &access : port.accesses) EXPECT_NE(access.address & ~3, 0x378);

    EXPECT_EQ(lptbus_probe_ports(0, reports, 3), 3);
    EXPECT_EQ(reports[2], (lptbus_port_report{0x378, 0x07, 1, 1, 0, 0}));
    EXPECT_EQ(lptbus_probe_ports(7, reports, 3), 1) << "any other selector names 0x378";
    EXPECT_EQ(reports[0].address, 0x378);
}

TEST_F(OpenPortTest, AReportOnTheOpenPortKeepsItOpenWithTheCopyReleased)
{
    sda_low();
    lptbus_port_report report{};
    lptbus_probe_ports(1, &report, 1);
    EXPECT_EQ(port::port_data, 0);
    EXPECT_EQ(port::port_base, kData);
    port.take();
    scl_low();
    EXPECT_EQ(port.data_writes(), std::vector<int>{0x01});
}

}  // namespace
}  // namespace lptbus::test
