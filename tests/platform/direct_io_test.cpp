// Direct I/O: ioperm grants exactly the three registers of each port the
// library may touch, every access to them is one `in` or `out`, and every
// other address answers as a port with nothing behind it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bench_behind.h"
#include "fake_kernel.h"
#include "lptbus.h"

namespace lptbus::test {
namespace {

using Calls = std::vector<std::string>;

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;

struct Grant {
    int base;
    Calls granted;
    Calls revoked;
};

void PrintTo(const Grant& grant, std::ostream* out)
{
    *out << "base_" << std::hex << grant.base;
}

class DirectGrant : public ::testing::TestWithParam<Grant> {};

TEST_P(DirectGrant, AsksForThreeRegistersPerPortAndGivesThemBack)
{
    FakeKernel kernel;
    ASSERT_EQ(lptbus_open_direct(GetParam().base), LPTBUS_OK) << lptbus_port_error();
    EXPECT_EQ(kernel.take(), GetParam().granted);
    lptbus_close_port();
    EXPECT_EQ(kernel.take(), GetParam().revoked);
    EXPECT_TRUE(kernel.granted().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bases, DirectGrant,
    ::testing::Values(Grant{0,
                            {"ioperm 378 3 on", "ioperm 278 3 on", "ioperm 3BC 3 on"},
                            {"ioperm 378 3 off", "ioperm 278 3 off", "ioperm 3BC 3 off"}},
                      Grant{kLpt2, {"ioperm 278 3 on"}, {"ioperm 278 3 off"}}));

// The adapter on 0x378, and only 0x378 granted.
class DirectAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        put_bench_behind(kernel, bench);
        set_port_delay(0);
        ASSERT_EQ(lptbus_open_direct(kLpt1), LPTBUS_OK) << lptbus_port_error();
        kernel.take();
    }

    sim::Bench bench;
    FakeKernel kernel;
};

TEST_F(DirectAccess, SearchTouchesOnlyTheGrantedPort)
{
    EXPECT_EQ(init_iic(0), kLpt1);
    EXPECT_EQ(kernel.take(), (Calls{"outb 37A 02", "inb 379 27", "inb 379 27", "outb 37A 0A", "inb 379 37",
                                    "outb 37A 02", "inb 379 27", "outb 378 00"}));
}

TEST_F(DirectAccess, ByteOutAndStatusAreOneInstructionEach)
{
    ASSERT_EQ(init_iic(1), kLpt1);
    kernel.take();
    byte_out(0xA5);
    EXPECT_EQ(get_status(0), 0x2F) << "data bit 0 of 0xA5 pulls SCL low";
    EXPECT_EQ(kernel.take(), (Calls{"outb 37A 07", "outb 378 A5", "inb 379 2F"}));
}

TEST_F(DirectAccess, AnAddressNotGrantedReadsAsNoPortInsteadOfKillingTheProcess)
{
    out32(0x80, 0x12);
    EXPECT_EQ(inp32(kLpt2 + 1), 0xFF);
    EXPECT_EQ(kernel.take(), Calls{});
}

}  // namespace
}  // namespace lptbus::test
