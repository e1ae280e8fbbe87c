// PCF8574 expanders: writes, reads, pins pulled from outside, the interrupt.
#include <gtest/gtest.h>

#include <vector>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

class Expanders : public ::testing::Test {
protected:
    static BenchConfig two_expanders()
    {
        BenchConfig config;
        config.expanders = 0x03;  // the display's at 0x70 and a free one at 0x72
        return config;
    }
    void SetUp() override { ASSERT_EQ(init_iic(1), 0x378); }
    OnBench on{two_expanders()};
};

TEST_F(Expanders, AWrittenByteAppearsOnThePinsAndOnTheWire)
{
    EXPECT_EQ(iic_tx_pcf8574(0x1A5, 1), 1);
    EXPECT_EQ(on.bench.expander(1).latch(), 0xA5);
    EXPECT_EQ(on.bench.expander(1).pins(), 0xA5);
    EXPECT_EQ(on.bench.expander(0).latch(), 0xFF);
    EXPECT_EQ(on.bench.bus().text(), "S 0x39 W A | a5 A | P\n");
    EXPECT_EQ(on.bench.bus().data_written(0x72), (std::vector<std::uint8_t>{0xA5}));
}

TEST_F(Expanders, AReadGivesThePinsAButtonPullsLow)
{
    iic_tx_pcf8574(0xFF, 1);  // every pin released: usable as input
    on.bench.expander(1).pull_low(2);
    int value = -1;
    EXPECT_EQ(_iic_rx_pcf8574(&value, 1), 1);
    EXPECT_EQ(value, 0xFB);
    EXPECT_EQ(iic_rx_pcf8574(1), 0xFB);
    on.bench.expander(1).release(2);
    EXPECT_EQ(iic_rx_pcf8574(1), 0xFF);
}

TEST_F(Expanders, APinWrittenLowStaysLowWhateverTheButton)
{
    iic_tx_pcf8574(0x0F, 1);
    on.bench.expander(1).pull_low(7);
    EXPECT_EQ(read_int(), 1);  // nothing changed on the pins: no interrupt
    EXPECT_EQ(iic_rx_pcf8574(1), 0x0F);
}

TEST_F(Expanders, AnInputChangeAssertsInterruptUntilTheNextReadOrWrite)
{
    iic_tx_pcf8574(0xFF, 1);
    EXPECT_EQ(read_int(), 1);
    on.bench.expander(1).pull_low(0);
    EXPECT_TRUE(on.bench.expander(1).interrupt());
    EXPECT_EQ(read_int(), 0);
    iic_rx_pcf8574(1);
    EXPECT_EQ(read_int(), 1);
    on.bench.expander(1).release(0);  // back to where it was: a change again
    EXPECT_EQ(read_int(), 0);
    iic_tx_pcf8574(0xFF, 1);
    EXPECT_EQ(read_int(), 1);
}

TEST_F(Expanders, AButtonPressedAndReleasedBeforeAReadLeavesNoInterrupt)
{
    iic_tx_pcf8574(0xFF, 1);
    on.bench.expander(1).pull_low(5);
    on.bench.expander(1).release(5);
    EXPECT_EQ(read_int(), 1);
}

TEST_F(Expanders, AnAbsentSubAddressIsNotAcknowledgedAndTheNextWriteStillWorks)
{
    EXPECT_EQ(iic_tx_pcf8574(0x55, 5), 0);   // left open, no STOP
    EXPECT_EQ(iic_tx_pcf8574(0x66, 1), 1);   // its START is a repeated START
    int value = -1;
    EXPECT_EQ(_iic_rx_pcf8574(&value, 5), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(on.bench.bus().text(),
              "S 0x3d W N | Sr 0x39 W A | 66 A | P\n"
              "S 0x3d R N | P\n");
}

TEST_F(Expanders, TheMonitorSpeaksSigroksLanguage)
{
    iic_tx_pcf8574(0x38, 0);
    iic_rx_pcf8574(1);
    EXPECT_EQ(on.bench.bus().sigrok_text(),
              "Start\nAddress write: 38\nACK\nData write: 38\nACK\nStop\n"
              "Start\nAddress read: 39\nACK\nData read: FF\nNACK\nStop\n");
    const std::vector<BusEvent>& events = on.bench.bus().events();
    ASSERT_EQ(events.size(), 12u);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_LE(events[i - 1].end_ns, events[i].time_ns) << i;
    }
}

TEST_F(Expanders, TheDisplaysExpanderReceivesThreeBytesPerNibble)
{
    lcd_BACKLIGHT = 1;
    on.bench.advance_ns(Hd44780::kPowerOnNs);
    on.bench.bus().clear();
    lcd_instr(0x28);  // function set: halves 0x2 and 0x8
    const std::vector<std::uint8_t> written = on.bench.bus().data_written(0x70);
    const std::vector<std::uint8_t> halves(written.end() - 6, written.end());
    EXPECT_EQ(halves, (std::vector<std::uint8_t>{0x28, 0x29, 0x28, 0x88, 0x89, 0x88}));
}

}  // namespace
}  // namespace lptbus::sim
