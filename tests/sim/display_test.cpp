// The display behind the expander at sub-address 0, driven by the library.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::count_lines;
using testing::OnBench;

class Display : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(init_iic(0), 0x378);
        lcd_init();
        on.bench.take_console();
    }
    void TearDown() override { EXPECT_EQ(on.bench.display().violations_text(), ""); }
    OnBench on;
};

TEST_F(Display, InitLeavesItInFourBitTwoLineModeClearedWithASteadyCursor)
{
    const Hd44780& d = on.bench.display();
    EXPECT_TRUE(d.four_bit());
    EXPECT_TRUE(d.two_lines());
    EXPECT_FALSE(d.font_5x10());
    EXPECT_TRUE(d.display_on());
    EXPECT_TRUE(d.cursor_on());
    EXPECT_FALSE(d.blink_on());
    EXPECT_TRUE(d.increment());
    EXPECT_EQ(d.address_counter(), 0);
    EXPECT_EQ(d.instructions_executed(), 4u + 6u);  // four nibbles in 8-bit mode, then six bytes
    EXPECT_EQ(lcd_BACKLIGHT, 1);
}

TEST_F(Display, HelloWorldShowsAndReadsBack)
{
    EXPECT_EQ(lcd_write_str("Hello, world!"), 1);
    EXPECT_EQ(on.bench.picture(),
              "+----------------+\n"
              "|Hello, world!   |\n"
              "|                |\n"
              "+----------------+\n"
              "display on, backlight on, cursor at row 0 col 13, underline on, blink off\n");
    char text[32] = {};
    EXPECT_EQ(lcd_read_str(13, 0, text), 1);
    EXPECT_STREQ(text, "Hello, world!");
    EXPECT_STREQ(lcd_STRING, "Hello, world!");
    EXPECT_EQ(lcd_get_adress(), 13);
}

TEST_F(Display, TheSecondRowStartsAtC0)
{
    lcd_write_str("first");
    EXPECT_EQ(lcd_instr(0xC0), 1);
    lcd_write_str("second row");
    const Hd44780& d = on.bench.display();
    EXPECT_EQ(d.row(0), "first           ");
    EXPECT_EQ(d.row(1), "second row      ");
    EXPECT_EQ(d.address_counter(), 0x4A);
    char text[32] = {};
    lcd_read_str(10, 0x40, text);
    EXPECT_STREQ(text, "second row");
}

TEST_F(Display, ACustomCharacterGoesToCgramAndShowsAsItsCode)
{
    constexpr std::array<int, 8> heart = {0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00};
    EXPECT_EQ(lcd_instr(0x40 + 8 * 2), 1);  // CGRAM address of character 2
    for (int row : heart) lcd_wchar(row);
    EXPECT_TRUE(on.bench.display().addressing_cgram());
    lcd_instr(0x80);
    lcd_write_str("I");
    lcd_wchar(2);
    lcd_write_str("U");
    const Hd44780& d = on.bench.display();
    for (std::size_t i = 0; i < heart.size(); ++i) EXPECT_EQ(d.cgram()[16 + i], heart[i]) << i;
    EXPECT_EQ(on.bench.picture(),
              "+----------------+\n"
              "|I\u00B7U             | 1=0x02\n"
              "|                |\n"
              "+----------------+\n"
              "display on, backlight on, cursor at row 0 col 3, underline on, blink off\n");
    int code = -1;
    lcd_rchar(&code, 1);
    EXPECT_EQ(code, 2);
}

TEST_F(Display, PictureShowsTheRomCharactersAsTheirUnicodeEquivalents)
{
    lcd_instr(0x80);
    lcd_write_str("\x5C\x7E\x7F\xDF\xFF\xB1\x90~");
    EXPECT_EQ(on.bench.picture(),
              "+----------------+\n"
              "|\u00A5\u2192\u2190\u00B0\u2588\uFF71\u00B7\u2192        | 6=0x90\n"
              "|                |\n"
              "+----------------+\n"
              "display on, backlight on, cursor at row 0 col 8, underline on, blink off\n");
}

struct ClearWait {
    std::uint64_t access_ns;
    int busy_tries;  // "TimeOut busy" lines before the display answers
    int sent;        // what the next instruction returns
};

class ClearingTheDisplay : public Display, public ::testing::WithParamInterface<ClearWait> {};

// Clear takes 1.52 ms. The next instruction's busy poll reads the flag about
// 170 accesses after the clear and then every 680 accesses (one try), so how
// often it finds the display busy depends on how long one access takes.
TEST_P(ClearingTheDisplay, TheNextBusyPollWaitsForItInTriesOfTheBus)
{
    const ClearWait w = GetParam();
    lcd_write_str("text");
    on.bench.set_access_ns(w.access_ns);
    EXPECT_EQ(lcd_instr(0x01), 1);
    on.bench.take_console();
    EXPECT_EQ(lcd_instr(0x0C), w.sent);
    EXPECT_EQ(on.bench.take_console(), [&] {
        std::string lines;
        for (int i = 0; i < w.busy_tries; ++i) lines += "TimeOut busy\n";
        return lines;
    }());
    EXPECT_EQ(on.bench.display().row(0), std::string(16, ' '));
    EXPECT_EQ(on.bench.display().cursor_on(), w.sent == 0);  // 0x0C turns the cursor off
}

INSTANTIATE_TEST_SUITE_P(AccessTimes, ClearingTheDisplay,
                         ::testing::Values(ClearWait{10'000, 0, 1}, ClearWait{2'000, 1, 1},
                                           ClearWait{1'000, 2, 1}, ClearWait{500, 5, 1},
                                           ClearWait{100, 10, 0}));

struct Glass {
    const char* geometry;
    int row;
    int set_address;  // instruction that puts the cursor at the row's start
};

class Geometries : public ::testing::TestWithParam<Glass> {};

TEST_P(Geometries, EachRowStartsAtItsUsualAddress)
{
    const Glass g = GetParam();
    BenchConfig config;
    config.geometry = *Geometry::parse(g.geometry);
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0x378);
    lcd_init();
    lcd_instr(g.set_address);
    lcd_write_str("row");
    const Hd44780& d = on.bench.display();
    const std::string blank(static_cast<std::size_t>(config.geometry.columns) - 3, ' ');
    for (int r = 0; r < config.geometry.rows; ++r) {
        EXPECT_EQ(d.row(r), r == g.row ? "row" + blank : "   " + blank) << g.geometry << " row " << r;
    }
    EXPECT_EQ(d.violation_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Displays, Geometries,
                         ::testing::Values(Glass{"16x1", 0, 0x80}, Glass{"16x2", 1, 0xC0},
                                           Glass{"20x2", 1, 0xC0}, Glass{"20x4", 2, 0x94},
                                           Glass{"20x4", 3, 0xD4}, Glass{"40x2", 1, 0xC0}));

TEST_F(Display, ShiftingTheDisplayMovesTheWindowNotTheText)
{
    lcd_write_str("abc");
    lcd_instr(0x18);  // display shift left
    EXPECT_EQ(on.bench.display().row(0), "bc              ");
    EXPECT_EQ(on.bench.display().ddram(0x00), 'a');
    lcd_instr(0x1C);  // and back right
    lcd_instr(0x1C);
    EXPECT_EQ(on.bench.display().row(0), " abc            ");
}

TEST_F(Display, TheBacklightPinFollowsTheFlag)
{
    EXPECT_EQ(lcd_backlight(0), 1);
    EXPECT_FALSE(on.bench.backlight());
    lcd_write_str("x");
    EXPECT_FALSE(on.bench.backlight());
    lcd_backlight(1);
    EXPECT_TRUE(on.bench.backlight());
}

TEST_F(Display, ADisplaySwitchedOffShowsBlankRows)
{
    lcd_write_str("hidden");
    lcd_instr(0x08);
    EXPECT_EQ(on.bench.picture(),
              "+----------------+\n"
              "|                |\n"
              "|                |\n"
              "+----------------+\n"
              "display off, backlight on, cursor at row 0 col 6, underline off, blink off\n");
    EXPECT_EQ(on.bench.display().ddram(0x00), 'h');
}

// The display drives DB4-DB7 only while E is high; when the last E-low write
// of a read ends that, the expander's pins move after its own write and it
// raises /INT, as the real part does. The next expander access clears it.
TEST_F(Display, ADisplayReadLeavesTheExpandersInterruptRaised)
{
    EXPECT_EQ(lcd_get_adress(), 0);  // status 0x00: the display pulled DB4-DB7 low
    EXPECT_EQ(read_int(), 0);
    EXPECT_EQ(iic_rx_pcf8574(0), 0xFA);
    EXPECT_EQ(read_int(), 1);
}

// ---- Protocol violations: the display records them ---------------------------

class DisplayProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(init_iic(0), 0x378);
        lcd_init();
    }
    // One nibble by hand: data lines and RS with E low, E high, E low.
    static void nibble(int rs, int value)
    {
        const int byte = (value << 4) | 0x08 | (rs != 0 ? 0x04 : 0);
        iic_tx_pcf8574(byte, 0);
        iic_tx_pcf8574(byte | 0x01, 0);
        iic_tx_pcf8574(byte, 0);
    }
    OnBench on;
};

TEST_F(DisplayProtocol, AWriteWhileBusyIsRecordedAndDropped)
{
    lcd_instr(0x01);  // clear: busy for 1.52 ms
    nibble(1, 0x4);   // 'A' without waiting
    nibble(1, 0x1);
    const Hd44780& d = on.bench.display();
    ASSERT_EQ(d.violation_count(), 1u);
    EXPECT_EQ(d.violations()[0].kind, Violation::Kind::WriteWhileBusy);
    EXPECT_EQ(d.ddram(0x00), ' ');
}

TEST_F(DisplayProtocol, ALoneNibblePutsTheTransfersOutOfStep)
{
    nibble(1, 0x4);  // half a character
    lcd_get_adress();  // the busy poll's first read half lands as the character's low half
    const Hd44780& d = on.bench.display();
    ASSERT_GE(d.violation_count(), 1u);
    EXPECT_EQ(d.violations()[0].kind, Violation::Kind::NibbleOutOfStep);
    EXPECT_EQ(d.ddram(0x00), ' ');
}

TEST_F(DisplayProtocol, ARwDroppedWhileEIsHighReleasesTheDataLines)
{
    constexpr int kDataReleased = 0xF0;
    constexpr int kBacklight = 0x08, kReadWrite = 0x02, kEnable = 0x01;
    iic_tx_pcf8574(kDataReleased | kBacklight | kReadWrite, 0);
    iic_tx_pcf8574(kDataReleased | kBacklight | kReadWrite | kEnable, 0);  // the display drives its nibble
    iic_tx_pcf8574(kDataReleased | kBacklight | kEnable, 0);               // R/W low, E still high
    EXPECT_EQ(iic_rx_pcf8574(0) & kDataReleased, kDataReleased);
    iic_tx_pcf8574(kDataReleased | kBacklight, 0);
    const Hd44780& d = on.bench.display();
    ASSERT_EQ(d.violation_count(), 1u) << d.violations_text();
    EXPECT_EQ(d.violations()[0].kind, Violation::Kind::ChangedWhileEHigh);
}

// Breaches the library never makes, each driven by hand after lcd_init.
struct Breach {
    const char* name;
    void (*drive)();
    Violation::Kind recorded;
};

class DisplayBreaches : public DisplayProtocol, public ::testing::WithParamInterface<Breach> {};

TEST_P(DisplayBreaches, AreRecorded)
{
    GetParam().drive();
    const Hd44780& d = on.bench.display();
    ASSERT_EQ(d.violation_count(), 1u) << d.violations_text();
    EXPECT_EQ(d.violations()[0].kind, GetParam().recorded);
}

// One expander write both sets RS and raises E: RS gets no set-up time.
void rs_with_the_rise_of_e()
{
    iic_tx_pcf8574(0x08, 0);  // RS 0, E low
    iic_tx_pcf8574(0x4D, 0);  // RS 1, E high
    iic_tx_pcf8574(0x4C, 0);
}

// A character written, then read back with no set-address between.
void read_right_after_write()
{
    lcd_instr(0x80);
    lcd_wchar('A');
    for (int half = 0; half < 2; ++half) {  // RS 1, R/W 1, DB4-DB7 released
        iic_tx_pcf8574(0xFE, 0);
        iic_tx_pcf8574(0xFF, 0);
        iic_rx_pcf8574(0);
        iic_tx_pcf8574(0xFE, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hand, DisplayBreaches,
    ::testing::Values(Breach{"NoSetUpBeforeE", rs_with_the_rise_of_e, Violation::Kind::NoSetupBeforeE},
                      Breach{"ReadAfterWrite", read_right_after_write, Violation::Kind::ReadAfterWrite}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DisplayProtocol, TheLibrarysOwnSequenceMakesNone)
{
    lcd_write_str("0123456789ABCDEF");
    lcd_instr(0xC0);
    lcd_write_str("fedcba9876543210");
    char text[32];
    lcd_read_str(16, 0x40, text);
    lcd_instr(0x01);
    lcd_instr(0x02);
    lcd_init();
    EXPECT_EQ(on.bench.display().violations_text(), "");
}

}  // namespace
}  // namespace lptbus::sim
