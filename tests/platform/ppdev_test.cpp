// ppdev: each access of the library to the port's three registers is one
// ioctl on /dev/parportN; the direction bit goes through PPDATADIR; every
// other address answers as a port with nothing behind it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bench_behind.h"
#include "fake_kernel.h"
#include "lptbus.h"

namespace lptbus::test {
namespace {

using Calls = std::vector<std::string>;

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLptMono = 0x3BC;
constexpr int kCardBase = 0xD010;  // a PCIe card's port, where no PC port would be
constexpr int kDataLines = 0x5A;   // what the bench's data lines carry while they are inputs

sim::BenchConfig adapter_on(int port)
{
    sim::BenchConfig config;
    config.data_input = kDataLines;
    config.port_378 = port == kLpt1 ? sim::PortFitting::Adapter : sim::PortFitting::Absent;
    config.port_278 = port == kLpt2 ? sim::PortFitting::Adapter : sim::PortFitting::Absent;
    config.port_3bc = port == kLptMono ? sim::PortFitting::Adapter : sim::PortFitting::Absent;
    return config;
}

TEST(PpdevDevice, IsOpenedReadWriteAndClaimedExclusivelyThenReleasedAndClosed)
{
    FakeKernel kernel;
    kernel.add_parport(0, kLpt2);
    kernel.add_parport(1, kLpt1);
    ASSERT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.take(), (Calls{"open /dev/parport1", "PPEXCL", "PPCLAIM"}));
    EXPECT_STREQ(lptbus_port_error(), "");
    lptbus_close_port();
    EXPECT_EQ(kernel.take(), (Calls{"PPRELEASE", "close"}));
    EXPECT_EQ(kernel.open_devices(), 0);
}

TEST(PpdevDevice, ClaimsWithoutExclusiveAccessWhereTheKernelRefusesIt)
{
    FakeKernel kernel;
    kernel.add_parport(0, kLpt1);
    kernel.exclusive_error = EINVAL;
    EXPECT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.take(), (Calls{"open /dev/parport0", "PPEXCL", "PPCLAIM"}));
}

// Where the kernel has the port, which device the library opens, and where
// init_iic then finds the adapter.
struct Placement {
    const char* story;
    std::map<int, int> parports;  // number -> base address the kernel lists
    int base;                     // asked for
    const char* device;           // named, or null
    const char* opened;
    int seen_at;
};

void PrintTo(const Placement& placement, std::ostream* out)
{
    *out << placement.story;
}

class PpdevPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(PpdevPlacement, TheAdapterAnswersWhereTheLibrarySeesThePort)
{
    const Placement& p = GetParam();
    sim::Bench bench(adapter_on(p.seen_at));
    FakeKernel kernel;
    for (const auto& [number, base] : p.parports) kernel.add_parport(number, base);
    const std::string opened = p.opened;
    const int real_base = p.parports.at(opened.back() - '0');
    put_bench_behind(kernel, bench, p.seen_at - real_base);

    ASSERT_EQ(lptbus_open_ppdev(p.base, p.device), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.calls.front(), "open " + opened);
    EXPECT_EQ(init_iic(0), p.seen_at);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PpdevPlacement,
    ::testing::Values(
        Placement{"found_at_its_base", {{0, kLpt1}}, kLpt1, nullptr, "/dev/parport0", kLpt1},
        Placement{"second_port_found_by_base", {{0, kLpt2}, {1, kLpt1}}, kLpt1, nullptr, "/dev/parport1", kLpt1},
        Placement{"base_0_takes_the_first_standard_port", {{0, kCardBase}, {1, kLpt2}}, 0, nullptr,
                  "/dev/parport1", kLpt2},
        Placement{"named_card_seen_at_the_base_asked_for", {{0, kCardBase}}, kLptMono, "/dev/parport0",
                  "/dev/parport0", kLptMono},
        Placement{"named_card_with_base_0_seen_at_0x378", {{0, kCardBase}}, 0, "/dev/parport0", "/dev/parport0",
                  kLpt1}));

// The adapter on 0x378 behind /dev/parport0, opened and found by init_iic.
class PpdevAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel.add_parport(0, kLpt1);
        put_bench_behind(kernel, bench);
        set_port_delay(0);
        ASSERT_EQ(lptbus_open_ppdev(kLpt1, nullptr), LPTBUS_OK) << lptbus_port_error();
        ASSERT_EQ(init_iic(1), kLpt1);
        kernel.take();
    }

    sim::Bench bench{adapter_on(kLpt1)};
    FakeKernel kernel;
};

TEST_F(PpdevAccess, SearchProbesOnlyThisPortTheOthersAnswerAsEmpty)
{
    EXPECT_EQ(init_iic(0), kLpt1);
    // 0x278 and 0x3BC are not this device: no call reaches the kernel for them.
    EXPECT_EQ(kernel.take(), (Calls{"PPWCONTROL 02", "PPRSTATUS 27", "PPRSTATUS 27", "PPWCONTROL 0A",
                                    "PPRSTATUS 37", "PPWCONTROL 02", "PPRSTATUS 27", "PPWDATA 00"}));
}

struct Access {
    const char* name;
    std::function<int()> run;
    int result;
    Calls calls;
};

void PrintTo(const Access& access, std::ostream* out)
{
    *out << access.name;
}

class PpdevRegister : public PpdevAccess, public ::testing::WithParamInterface<Access> {};

TEST_P(PpdevRegister, EachAccessIsOneIoctl)
{
    EXPECT_EQ(GetParam().run(), GetParam().result);
    EXPECT_EQ(kernel.take(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PpdevRegister,
    ::testing::Values(
        Access{"byte_out", [] { byte_out(0x1A5); return 0; }, 0, {"PPWCONTROL 07", "PPWDATA A5"}},
        Access{"byte_in_turns_the_data_lines_through_PPDATADIR", [] { return byte_in(0); }, kDataLines,
               {"PPDATADIR 1", "PPWCONTROL 04", "PPWCONTROL 06", "PPRDATA 5A", "PPWCONTROL 04", "PPDATADIR 0",
                "PPWCONTROL 02"}},
        Access{"get_status", [] { return get_status(0); }, 0x27, {"PPRSTATUS 27"}},
        Access{"control_reads_back_with_the_direction_the_kernel_keeps_apart",
               [] {
                   out32(kLpt1 + 2, 0x24);
                   return inp32(kLpt1 + 2);
               },
               0x24, {"PPDATADIR 1", "PPWCONTROL 04", "PPRCONTROL 04"}},
        Access{"deinit_iic_writes_back_the_control_byte_the_claim_left",
               [] { return deinit_iic(); }, 0, {"PPWCONTROL 0C"}},
        Access{"other_addresses_have_no_port",
               [] {
                   out32(kLpt2, 0x55);
                   return inp32(kLptMono + 1);
               },
               0xFF, {}}));

TEST_F(PpdevAccess, SendByteIsOneIoctlPerLineChangeAndStatusRead)
{
    iic_start();
    kernel.take();
    constexpr int kAddress = 0x70;  // the display's expander, which acknowledges
    ASSERT_EQ(iic_send_byte(kAddress), 1);

    // Data bit 0 pulls SCL low, bit 1 SDA; status 0x27 reads both high, 0x40 is SDA low.
    Calls expected = {"PPWCONTROL 07"};
    for (int mask = 0x80; mask != 0; mask >>= 1) {
        const bool one = (kAddress & mask) != 0;
        expected.push_back(one ? "PPWDATA 01" : "PPWDATA 03");  // SDA set, SCL low
        expected.push_back(one ? "PPWDATA 00" : "PPWDATA 02");  // SCL released
        expected.push_back(one ? "PPRSTATUS 27" : "PPRSTATUS 67");  // SCL came up
        expected.push_back(one ? "PPWDATA 01" : "PPWDATA 03");  // SCL low
    }
    // The acknowledge: SDA released, the expander holds it low in the ninth clock.
    for (const char* call : {"PPWDATA 01", "PPWDATA 00", "PPRSTATUS 67", "PPRSTATUS 67", "PPWDATA 01"}) {
        expected.push_back(call);
    }
    EXPECT_EQ(kernel.take(), expected);
}

}  // namespace
}  // namespace lptbus::test
