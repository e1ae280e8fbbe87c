// The display link: how 4-bit halves cross the expander and how the busy
// poll reads the display's status.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "lcd/link.h"
#include "scripted_bus.h"

namespace lptbus::test {
namespace {

using lcd::lcd_address;
using lcd::lcd_busy;
using lcd::lcd_receive_nibble;
using lcd::lcd_send_nibble;

class LcdLinkTest : public OpenPortTest {
protected:
    ScriptedBus bus{port};
    Expander &chip = bus.add_expander(0);
    ScriptedDisplay display{chip};
};

struct NibbleWrite { int backlight; int rs; int nibble; std::vector<int> bytes; };

void PrintTo(const NibbleWrite &c, std::ostream *out)
{
    *out << "backlight " << c.backlight << " rs " << c.rs << " nibble " << c.nibble;
}

class NibbleWrites : public LcdLinkTest, public ::testing::WithParamInterface<NibbleWrite> {};

TEST_P(NibbleWrites, PulseEWithTheHalfOnTheDataPins)
{
    lcd_BACKLIGHT = GetParam().backlight;
    EXPECT_EQ(lcd_send_nibble(GetParam().rs, GetParam().nibble), 1);
    EXPECT_EQ(chip.received, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NibbleWrites,
    ::testing::Values(NibbleWrite{0, 0, 0x3, {0x30, 0x31, 0x30}},
                      NibbleWrite{1, 0, 0x3, {0x38, 0x39, 0x38}},
                      NibbleWrite{1, 1, 0x4, {0x4C, 0x4D, 0x4C}},
                      NibbleWrite{1, 1, 0x1, {0x1C, 0x1D, 0x1C}},
                      NibbleWrite{1, 0, 0x1F, {0xF8, 0xF9, 0xF8}},
                      NibbleWrite{1, 0, -1, {0xF8, 0xF9, 0xF8}},
                      NibbleWrite{1, 5, 0x4, {0x4C, 0x4D, 0x4C}},
                      // Any non-zero flag keeps the backlight on, as reads do.
                      NibbleWrite{2, 0, 0x3, {0x38, 0x39, 0x38}}));

struct NibbleRead { int backlight; int rs; int latch_byte; };

void PrintTo(const NibbleRead &c, std::ostream *out)
{
    *out << "backlight " << c.backlight << " rs " << c.rs;
}

class NibbleReads : public LcdLinkTest, public ::testing::WithParamInterface<NibbleRead> {};

TEST_P(NibbleReads, ReleaseTheDataPinsAndReadWhileEIsHigh)
{
    const int r = GetParam().latch_byte;
    lcd_BACKLIGHT = GetParam().backlight;
    display.status = 0xA7;
    display.data = {0x6B};
    const int half = lcd_receive_nibble(GetParam().rs);
    EXPECT_EQ(half, GetParam().rs != 0 ? 0x60 : 0xA0);
    EXPECT_EQ(chip.received, (std::vector<int>{r, r | 0x01, r}));
    const auto seen = bus.transactions();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].substr(0, 8), "S 71 A " + std::string(1, "0123456789ABCDEF"[half >> 4]));
}

INSTANTIATE_TEST_SUITE_P(Table, NibbleReads,
                         ::testing::Values(NibbleRead{0, 0, 0xF2}, NibbleRead{1, 0, 0xFA},
                                           NibbleRead{1, 1, 0xFE}, NibbleRead{2, 0, 0xFA}));

TEST_F(LcdLinkTest, SendNibbleReportsOnlyItsLastWrite)
{
    chip.data_acks = {false, false, true};
    EXPECT_EQ(lcd_send_nibble(0, 0x3), 1);
    chip.data_acks = {true, true, false};
    EXPECT_EQ(lcd_send_nibble(0, 0x3), 0);
    EXPECT_EQ(chip.received.size(), 6u) << "all three writes are always made";
}

TEST_F(LcdLinkTest, ReadyAtOnceReadsTheAddressCounter)
{
    display.status = 0x5F;
    EXPECT_EQ(lcd_busy(), 0);
    EXPECT_EQ(lcd_address, 0x5F);
    EXPECT_EQ(bus.transactions().size(), 8u);
    EXPECT_EQ(port.sleeps, std::vector<int>{0});
    EXPECT_EQ(port.console, "");
}

TEST_F(LcdLinkTest, BusyTwiceThenReady)
{
    display.statuses = {0x80, 0xFF, 0x12};
    EXPECT_EQ(lcd_get_adress(), 0x12);
    EXPECT_EQ(port.console, "TimeOut busy\nTimeOut busy\n");
    EXPECT_EQ(bus.transactions().size(), 24u);
    EXPECT_EQ(port.sleeps, (std::vector<int>{0, 0, 0}));
}

TEST_F(LcdLinkTest, BusyForEverGivesUpAfterTenTries)
{
    lcd_address = 0x33;
    display.status = 0x80;
    EXPECT_EQ(lcd_busy(), 1);
    EXPECT_EQ(lcd_address, 0x33);
    EXPECT_EQ(bus.transactions().size(), 80u);
    EXPECT_EQ(port.sleeps, std::vector<int>(10, 0));
    std::string ten_lines;
    for (int i = 0; i < 10; ++i) ten_lines += "TimeOut busy\n";
    EXPECT_EQ(port.console, ten_lines);
    EXPECT_EQ(lcd_get_adress(), -1);
}

TEST(LcdLinkWithoutExpander, ReadsZeroSoTheDisplayLooksReady)
{
    FakePort port;
    ScriptedBus bus{port};
    ASSERT_EQ(init_iic(1), 0x378);
    lcd_address = 0x21;
    EXPECT_EQ(lcd_get_adress(), 0);
    EXPECT_EQ(port.sleeps, std::vector<int>{0});
    EXPECT_EQ(port.console, "");
    // Failed writes stay open, so the eight transactions run into one another.
    std::string wire;
    for (const std::string &line : bus.transactions()) wire += line + " | ";
    EXPECT_EQ(wire, "S 70 N S 70 N S 71 N P | S 70 N S 70 N S 70 N S 71 N P | S 70 N | ");
}

}  // namespace
}  // namespace lptbus::test
