// One-byte transactions with PCF8574 expanders, as the bus sees them.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "scripted_bus.h"

namespace lptbus::test {
namespace {

class Pcf8574Test : public OpenPortTest {
protected:
    ScriptedBus bus{port};
};

TEST_F(Pcf8574Test, AddressBytesFollowTheSubAddress)
{
    struct Case { int sub; const char *write; const char *read; };
    for (const Case c : {Case{0, "S 70 N", "S 71 N P"}, Case{7, "S 7E N", "S 7F N P"},
                         Case{8, "S 80 N", "S 81 N P"}, Case{-1, "S 6E N", "S 6F N P"}}) {
        EXPECT_EQ(iic_tx_pcf8574(0x00, c.sub), 0);
        iic_stop();
        EXPECT_EQ(iic_rx_pcf8574(c.sub), 0);
        const auto seen = bus.take_transactions();
        ASSERT_EQ(seen.size(), 2u) << c.sub;
        EXPECT_EQ(seen[0], std::string(c.write) + " P") << "closed by the test's own STOP";
        EXPECT_EQ(seen[1], c.read);
    }
}

TEST_F(Pcf8574Test, WriteLatchesTheLowEightBitsAndReturnsExactlyOne)
{
    Expander &chip = bus.add_expander(0);
    EXPECT_EQ(iic_tx_pcf8574(0x1A5, 0), 1);
    EXPECT_EQ(bus.transactions(), std::vector<std::string>{"S 70 A A5 A P"});
    EXPECT_EQ(chip.latch, 0xA5);
}

TEST_F(Pcf8574Test, FailedWriteStaysOpenUntilTheNextStart)
{
    Expander &chip = bus.add_expander(3);
    EXPECT_EQ(iic_tx_pcf8574(0x38, 0), 0) << "nobody at sub-address 0";
    EXPECT_EQ(iic_tx_pcf8574(0x39, 3), 1);
    EXPECT_EQ(bus.transactions(), std::vector<std::string>{"S 70 N S 76 A 39 A P"});
    EXPECT_EQ(chip.received, std::vector<int>{0x39});
}

TEST_F(Pcf8574Test, UnacknowledgedDataByteEndsWithoutStop)
{
    bus.add_expander(0).acknowledges_data = false;
    EXPECT_EQ(iic_tx_pcf8574(0x55, 0), 0);
    EXPECT_EQ(bus.transactions(), std::vector<std::string>{"S 70 A 55 N"});
}

TEST_F(Pcf8574Test, ReadsAlwaysEndWithNackAndStop)
{
    Expander &chip = bus.add_expander(5);
    chip.latch = 0xC3;
    int value = -1;
    EXPECT_EQ(_iic_rx_pcf8574(&value, 5), 1);
    EXPECT_EQ(value, 0xC3);
    EXPECT_EQ(iic_rx_pcf8574(5), 0xC3);
    value = -1;
    EXPECT_EQ(_iic_rx_pcf8574(&value, 4), 0);
    EXPECT_EQ(value, 0) << "overwritten when nobody answers";
    EXPECT_EQ(bus.transactions(),
              (std::vector<std::string>{"S 7B A C3 N P", "S 7B A C3 N P", "S 79 N P"}));
}

TEST_F(Pcf8574Test, AllPinsLowLooksLikeNoExpanderOnlyToTheSimpleRead)
{
    bus.add_expander(2).pins = [](int) { return 0x00; };
    int value = -1;
    EXPECT_EQ(iic_rx_pcf8574(2), 0);
    EXPECT_EQ(_iic_rx_pcf8574(&value, 2), 1);
    EXPECT_EQ(value, 0);
}

TEST_F(Pcf8574Test, ReadIntoNullStoresNothingButReadsAsUsual)
{
    bus.add_expander(1).latch = 0x5A;
    EXPECT_EQ(_iic_rx_pcf8574(nullptr, 1), 1);
    EXPECT_EQ(_iic_rx_pcf8574(nullptr, 6), 0);
    EXPECT_EQ(bus.transactions(), (std::vector<std::string>{"S 73 A 5A N P", "S 7D N P"}));
}

}  // namespace
}  // namespace lptbus::test
