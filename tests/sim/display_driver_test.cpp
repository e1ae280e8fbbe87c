// The display driver (lptbus_lcd_) on the bench: any expander, either wiring,
// streamed text at every port speed, read-back, custom characters, failures.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

// Pairs the driver's wiring number with the bench's name for the same pins, and adds the expander
// address and the display size.
struct Board {
    const char* name;
    int wiring;              // LPTBUS_LCD_CLASSIC or LPTBUS_LCD_BACKPACK
    const char* bench_wiring;
    std::uint8_t expander;
    Geometry geometry;
};

// Adds a device only when the display does not sit on the classic expander: 0x27 gets a pcf8574,
// 0x3F a pcf8574a, and 0x38 uses the bench's own expander.
BenchConfig config_for(const Board& b, std::uint64_t access_ns = 1000)
{
    BenchConfig config;
    config.access_ns = access_ns;
    config.geometry = b.geometry;
    if (b.expander != kClassicExpanderBase) {
        config.devices = {{b.expander >= kClassicExpanderBase ? "pcf8574a" : "pcf8574", b.expander, ""}};
    }
    config.display_expander = b.expander;
    config.display_wiring = b.bench_wiring;
    return config;
}

constexpr Board kClassic16x2 = {"classic_at_38_16x2", LPTBUS_LCD_CLASSIC, "classic", 0x38, {16, 2}};
constexpr Board kBackpack16x2 = {"backpack_at_27_16x2", LPTBUS_LCD_BACKPACK, "backpack", 0x27, {16, 2}};
constexpr Board kBackpack20x4 = {"backpack_at_3F_20x4", LPTBUS_LCD_BACKPACK, "backpack", 0x3F, {20, 4}};

// A bench with the board's display, the port open and the driver set up.
class Driver {
public:
    // Order matters: the pins come from the preset, then the port is opened, then the driver is
    // set up. The checks use EXPECT, so a failure is reported and the object is still built.
    explicit Driver(const Board& board, std::uint64_t access_ns = 1000) : on(config_for(board, access_ns))
    {
        lptbus_lcd_pins pins;
        EXPECT_EQ(lptbus_lcd_wiring(board.wiring, &pins), LPTBUS_OK);
        EXPECT_EQ(init_iic(0), 0x378);
        EXPECT_EQ(lptbus_lcd_setup(&lcd, board.expander, &pins, board.geometry.columns, board.geometry.rows),
                  LPTBUS_OK);
    }
    const Hd44780& display() const { return on.bench.display(); }
    OnBench on;
    // Value-initialised; a zeroed lptbus_lcd is refused as "not set up" until setup fills it.
    lptbus_lcd lcd{};
};

// Pads with spaces to the full row, as the glass shows it: "A" at 16 columns is "A" and 15 spaces.
// The text must be no longer than `columns`.
std::string padded(const std::string& text, int columns)
{
    return text + std::string(static_cast<std::size_t>(columns) - text.size(), ' ');
}

// ---- Every board: init, a line of text on every row, read back ---------------

class OnEveryBoard : public ::testing::TestWithParam<Board> {};

TEST_P(OnEveryBoard, InitialisesAndShowsARowOfTextOnEachRow)
{
    const Board& b = GetParam();
    Driver d(b);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    EXPECT_TRUE(d.display().four_bit());
    // A one-row display stays in one-line mode.
    EXPECT_EQ(d.display().two_lines(), b.geometry.rows > 1);
    EXPECT_TRUE(d.display().display_on());
    EXPECT_FALSE(d.display().cursor_on());
    EXPECT_TRUE(d.on.bench.backlight());

    for (int row = 0; row < b.geometry.rows; ++row) {
        const std::string text = "row " + std::to_string(row) + " of " + b.name;
        // Text longer than the row is cut: "row 0 of backpack_at_3F_20x4" has 28 characters and
        // only its first 20 are printed.
        const std::string shown = text.substr(0, static_cast<std::size_t>(b.geometry.columns));
        ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, row, 0, shown.c_str()), LPTBUS_OK);
    }
    for (int row = 0; row < b.geometry.rows; ++row) {
        const std::string text = ("row " + std::to_string(row) + " of " + b.name).substr(0, static_cast<std::size_t>(b.geometry.columns));
        EXPECT_EQ(d.display().row(row), padded(text, b.geometry.columns)) << "row " << row;
        // Room for the widest row this test needs, 40 characters, plus the terminator.
        std::array<char, 41> back{};
        // Reading the whole row returns the padding spaces too.
        ASSERT_EQ(lptbus_lcd_read(&d.lcd, row, 0, back.data(), b.geometry.columns), LPTBUS_OK);
        EXPECT_EQ(std::string(back.data()), padded(text, b.geometry.columns));
    }
    EXPECT_EQ(d.display().violations_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Boards, OnEveryBoard, ::testing::Values(kClassic16x2, kBackpack16x2, kBackpack20x4),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- Streaming at every port speed --------------------------------------------

class AtPortSpeed : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(AtPortSpeed, KeepsTheDisplaysTimingWithNoViolation)
{
    // The same script runs at 50, 1000 and 5000 ns per port access; the driver streams without
    // busy polls, so the display's timing must hold at each speed.
    Driver d(kBackpack16x2, GetParam());
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 0, 0, "Streamed at full"), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 1, 0, "speed, no polls!"), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_clear(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print(&d.lcd, "after clear"), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_home(&d.lcd), LPTBUS_OK);
    // Home moves back to column 0, so "A" overwrites the first 'a' and the row reads "After
    // clear".
    ASSERT_EQ(lptbus_lcd_print(&d.lcd, "A"), LPTBUS_OK);
    char back[12] = {};
    ASSERT_EQ(lptbus_lcd_read(&d.lcd, 0, 0, back, 11), LPTBUS_OK);
    EXPECT_STREQ(back, "After clear");
    // Clear emptied row 1 as well.
    EXPECT_EQ(d.display().row(1), padded("", 16));
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

INSTANTIATE_TEST_SUITE_P(AccessNs, AtPortSpeed, ::testing::Values(50, 1000, 5000),
                         [](const auto& param_info) { return "access_ns_" + std::to_string(param_info.param); });

// ---- Init from whatever state the display was left in ---------------------------

// Classic board pins: P0 E, P1 R/W, P3 backlight; DB4-DB7 on P4-P7.
constexpr int kEnable = 0x01;
constexpr int kReadWrite = 0x02;
constexpr int kBacklight = 0x08;
// 15 ms: once this has passed, the display counts as powered on.
constexpr std::uint64_t kPowerOnNs = 15'000'000;

// Each case leaves the display in some state before the driver's init, which must recover from it.
struct LeftState {
    const char* name;
    void (*leave)(Driver& d);
};

class InitFrom : public ::testing::TestWithParam<LeftState> {};

TEST_P(InitFrom, ResynchronisesAndTextReadsBack)
{
    // The classic board at the fastest port, 50 ns per access.
    Driver d(kClassic16x2, 50);
    GetParam().leave(d);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 1, 3, "again"), LPTBUS_OK);
    char back[6] = {};
    ASSERT_EQ(lptbus_lcd_read(&d.lcd, 1, 3, back, 5), LPTBUS_OK);
    EXPECT_STREQ(back, "again");
    // Printed from column 3, so the row has three leading spaces.
    EXPECT_EQ(d.display().row(1), padded("   again", 16));
}

INSTANTIATE_TEST_SUITE_P(
    States, InitFrom,
    ::testing::Values(
        LeftState{"power_on", [](Driver&) {}},
        // A 4-bit instruction sent to a display still in 8-bit mode once its
        // power-on time has passed: its first half switches to 4-bit mode,
        // its second is left pending, and the next function set is only the
        // second since power-on.
        LeftState{"half_a_byte_pending_since_power_on",
                  [](Driver& d) {
                      // Past the power-on time, so the display is in 8-bit mode and takes 0x21 as
                      // a function set.
                      d.on.bench.advance_ns(kPowerOnNs);
                      lcd_instr(0x21);
                  }},
        LeftState{"a_lone_nibble",
                  [](Driver& d) {
                      // Setup came from the Driver; a single E pulse on the data lines leaves the
                      // display half a byte out of step.
                      lptbus_lcd_init(&d.lcd);
                      iic_tx_pcf8574(kBacklight | kEnable, 0);
                      iic_tx_pcf8574(kBacklight, 0);
                  }},
        // Another program's write left E and R/W high, and the driver, not
        // knowing, sent an instruction over it.
        LeftState{"e_and_rw_left_high_then_an_instruction",
                  [](Driver& d) {
                      lptbus_lcd_init(&d.lcd);
                      // E and R/W are high together with the backlight, so the next instruction is
                      // sent over pins the driver did not set.
                      iic_tx_pcf8574(kBacklight | kReadWrite | kEnable, 0);
                      lptbus_lcd_scroll(&d.lcd, 0);
                  }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- What goes on the wire --------------------------------------------------------

// 'A' (0x41) on the backpack (P0 RS, P1 R/W, P2 E, P3 backlight): RS rises in a
// byte of its own, then each half is E high, E low in the next byte, all in
// one transaction; no busy poll.
TEST(Streaming, OneCharacterIsRsSettledThenEHighAndLowPerHalfInOneTransaction)
{
    Driver d(kBackpack16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    d.on.bench.bus().clear();
    ASSERT_EQ(lptbus_lcd_print(&d.lcd, "A"), LPTBUS_OK);
    // For 'A' (0x41): high half 4 gives 0x40 | backlight 0x08 | RS 0x01 = 0x49 with E low, then
    // 0x4d with E (0x04) high and 0x49 again; low half 1 gives 0x1d, then 0x19.
    EXPECT_EQ(d.on.bench.bus().text(), "S 0x27 W A | 49 A | 4d A | 49 A | 1d A | 19 A | P\n");
    EXPECT_EQ(d.display().row(0), padded("A", 16));
}

// The goals at port delay 0 and 1 us per access, after init: a 16-character
// row at a position, and a whole 16x2 screen.
TEST(Streaming, ARowAndAScreenStayWithinTheirAccessBudget)
{
    Driver d(kClassic16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    const std::uint64_t before = d.on.bench.accesses();
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 0, 0, "0123456789ABCDEF"), LPTBUS_OK);
    // Counts only the first row, the cursor move included.
    const std::uint64_t row = d.on.bench.accesses() - before;
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 1, 0, "FEDCBA9876543210"), LPTBUS_OK);
    // Counts both rows from the same starting point, so it includes the first.
    const std::uint64_t screen = d.on.bench.accesses() - before;
    EXPECT_LE(row, 2600u);
    EXPECT_LE(screen, 5400u);
    EXPECT_EQ(d.display().row(1), "FEDCBA9876543210");
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

// ---- Custom characters, read-back, the address counter ----------------------------

TEST(Driver, DefinesACustomCharacterAndLeavesTheCursorWhereItWas)
{
    Driver d(kBackpack16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print(&d.lcd, "ab"), LPTBUS_OK);
    // The last byte, 0xE0, has no bits in the low five, so that pixel row is stored as 0.
    const unsigned char heart[8] = {0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0xE0};
    ASSERT_EQ(lptbus_lcd_define_char(&d.lcd, 3, heart), LPTBUS_OK);
    // Character 3 takes CGRAM bytes 3 × 8 = 24 to 31, and only each row's low 5 bits are kept.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(d.display().cgram()[static_cast<std::size_t>(24 + row)], heart[row] & 0x1F);
    // Defining the character moved the counter into CGRAM, yet it is back at DDRAM address 2, just
    // after "ab".
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), 2);
    ASSERT_EQ(lptbus_lcd_write(&d.lcd, "\x03", 1), LPTBUS_OK);
    // Code 3 lands in the cell where the cursor was left, showing the custom character.
    EXPECT_EQ(d.display().ddram(2), 3);
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

TEST(Driver, ReadsTextBackAndTheAddressCounterFromAnyCell)
{
    Driver d(kBackpack20x4);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 3, 5, "deep"), LPTBUS_OK);
    // Row 3 of a 20x4 starts at 0x54; "deep" from column 5 leaves the counter at 0x54 + 5 + 4 =
    // 0x5D.
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), 0x54 + 5 + 4);
    char back[5] = {};
    ASSERT_EQ(lptbus_lcd_read(&d.lcd, 3, 5, back, 4), LPTBUS_OK);
    EXPECT_STREQ(back, "deep");
    // Reading back leaves the address counter where the print left it.
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), 0x54 + 5 + 4);
    ASSERT_EQ(lptbus_lcd_set_cursor(&d.lcd, 2, 19), LPTBUS_OK);
    // Row 2 starts at 0x14, so column 19 is 0x27.
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), 0x14 + 19);
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

TEST(Driver, SwitchesCursorBlinkDisplayScrollEntryAndBacklight)
{
    Driver d(kBackpack16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_cursor(&d.lcd, 1), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_blink(&d.lcd, 1), LPTBUS_OK);
    EXPECT_TRUE(d.display().cursor_on());
    EXPECT_TRUE(d.display().blink_on());
    ASSERT_EQ(lptbus_lcd_display(&d.lcd, 0), LPTBUS_OK);
    EXPECT_FALSE(d.display().display_on());
    // Turning the display off keeps the cursor setting.
    EXPECT_TRUE(d.display().cursor_on());
    ASSERT_EQ(lptbus_lcd_scroll(&d.lcd, 0), LPTBUS_OK);
    // Scroll 0 moves the shift to 1, and scroll 1 moves it back to 0.
    EXPECT_EQ(d.display().display_shift(), 1);
    ASSERT_EQ(lptbus_lcd_scroll(&d.lcd, 1), LPTBUS_OK);
    EXPECT_EQ(d.display().display_shift(), 0);
    ASSERT_EQ(lptbus_lcd_entry(&d.lcd, 0), LPTBUS_OK);
    EXPECT_FALSE(d.display().increment());
    ASSERT_EQ(lptbus_lcd_backlight(&d.lcd, 0), LPTBUS_OK);
    EXPECT_FALSE(d.on.bench.backlight());
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

// Entry mode on the glass: the direction and the display shift each reach the
// HD44780, and each keeps the other's bit.
struct EntryScene {
    // Each scene sets direction and autoscroll, then prints "abc" from row 0, column 10.
    const char* name;
    bool left_to_right;
    bool autoscroll;
    const char* row0;         // what the glass shows after "abc" from row 0, column 10
    int cursor_address;       // where the next character goes
};

class DriverEntry : public ::testing::TestWithParam<EntryScene> {};

TEST_P(DriverEntry, TextRunsAndScrollsAsTheEntryModeSays)
{
    const EntryScene& scene = GetParam();
    Driver d(kBackpack16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_entry(&d.lcd, scene.left_to_right ? 1 : 0), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_autoscroll(&d.lcd, scene.autoscroll ? 1 : 0), LPTBUS_OK);
    EXPECT_EQ(d.display().increment(), scene.left_to_right);
    EXPECT_EQ(d.display().shift_on_write(), scene.autoscroll);
    // Left to right, the characters fill columns 10 to 12 and the cursor ends at 13. Right to
    // left, 'a' goes in 10, 'b' in 9 and 'c' in 8, ending at 7.
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 0, 10, "abc"), LPTBUS_OK);
    EXPECT_EQ(d.display().row(0), scene.row0);
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), scene.cursor_address);
    EXPECT_EQ(d.display().violation_count(), 0u) << d.display().violations_text();
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DriverEntry,
    ::testing::Values(EntryScene{"left_to_right", true, false, "          abc   ", 13},
                      EntryScene{"right_to_left", false, false, "        cba     ", 7},
                      // The glass moves one cell left per character: the text
                      // piles up left of the cursor, which stays in column 10.
                      EntryScene{"autoscroll", true, true, "       abc      ", 13},
                      EntryScene{"autoscroll_right_to_left", false, true, "           cba  ", 7}),
    [](const auto& scene) { return std::string(scene.param.name); });

TEST(Driver, DirectionAndAutoscrollKeepEachOther)
{
    Driver d(kBackpack16x2);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_autoscroll(&d.lcd, 1), LPTBUS_OK);
    // Setting the direction after autoscroll must not clear autoscroll's bit.
    ASSERT_EQ(lptbus_lcd_entry(&d.lcd, 0), LPTBUS_OK);
    EXPECT_TRUE(d.display().shift_on_write());
    EXPECT_FALSE(d.display().increment());
    // And clearing autoscroll keeps right to left.
    ASSERT_EQ(lptbus_lcd_autoscroll(&d.lcd, 0), LPTBUS_OK);
    EXPECT_FALSE(d.display().shift_on_write());
    EXPECT_FALSE(d.display().increment());
    // init brings back left to right without a shift.
    ASSERT_EQ(lptbus_lcd_autoscroll(&d.lcd, 1), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_OK);
    EXPECT_FALSE(d.display().shift_on_write());
    EXPECT_TRUE(d.display().increment());
}

// ---- Failures ------------------------------------------------------------------------

TEST(DriverFailure, NoExpanderAtTheAddressIsANackOfTheAddressThenAStop)
{
    // The Driver's expander is the classic one at 0x38; resetting it to 0x27 points it at an
    // address with no device.
    Driver d(kClassic16x2);
    lptbus_lcd_pins pins;
    lptbus_lcd_wiring(LPTBUS_LCD_BACKPACK, &pins);
    ASSERT_EQ(lptbus_lcd_setup(&d.lcd, 0x27, &pins, 16, 2), LPTBUS_OK);
    d.on.bench.bus().clear();
    EXPECT_EQ(lptbus_lcd_print(&d.lcd, "x"), LPTBUS_ERROR_NACK_ADDRESS);
    // The failed address byte is followed by a STOP at once, so the bus is not left held.
    EXPECT_EQ(d.on.bench.bus().text(), "S 0x27 W N | P\n");
    EXPECT_EQ(lptbus_lcd_init(&d.lcd), LPTBUS_ERROR_NACK_ADDRESS);
    // The address query returns the error code in place of an address.
    EXPECT_EQ(lptbus_lcd_address(&d.lcd), LPTBUS_ERROR_NACK_ADDRESS);
}

TEST(DriverFailure, DataRefusedIsANackOfData)
{
    Driver d(kClassic16x2);
    Faults faults;
    // Bit 0 makes expander 0, the one at 0x38 that the display is on, refuse its data bytes.
    faults.nack_data_expanders = 0x01;
    d.on.bench.set_faults(faults);
    EXPECT_EQ(lptbus_lcd_print(&d.lcd, "x"), LPTBUS_ERROR_NACK_DATA);
}

TEST(DriverFailure, NoPortOpenReachesNothing)
{
    BenchConfig unplugged;
    unplugged.faults.adapter_absent = true;
    OnBench on(unplugged);
    ASSERT_EQ(init_iic(0), 0);  // the probe finds nothing: no port open
    const std::uint64_t probed = on.bench.accesses();
    lptbus_lcd lcd{};
    lptbus_lcd_pins pins;
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    ASSERT_EQ(lptbus_lcd_setup(&lcd, 0x38, &pins, 16, 2), LPTBUS_OK);
    EXPECT_EQ(lptbus_lcd_print(&lcd, "x"), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_lcd_init(&lcd), LPTBUS_ERROR_NOT_OPEN);
    // None of the calls reached the port after the failed probe: the count is unchanged.
    EXPECT_EQ(on.bench.accesses(), probed);
}

// A read of no characters leaves an empty, terminated buffer, whatever
// became of the call: done, refused, or failed on the bus.
TEST(DriverFailure, AReadOfNothingLeavesATerminatedBufferWhateverHappens)
{
    struct Case {
        const char* name;
        void (*arrange)(Driver&);
        int status;
    };
    for (const Case& c : {Case{"done", [](Driver&) {}, LPTBUS_OK},
                          Case{"no expander", [](Driver& d) { d.lcd.address = 0x21; }, LPTBUS_ERROR_NACK_ADDRESS},
                          Case{"no port",
                               [](Driver& d) {
                                   Faults unplugged;
                                   unplugged.adapter_absent = true;
                                   d.on.bench.set_faults(unplugged);
                                   ASSERT_EQ(init_iic(0), 0);  // the probe finds nothing: no port open
                               },
                               LPTBUS_ERROR_NOT_OPEN},
                          Case{"not set up", [](Driver& d) { d.lcd = lptbus_lcd{}; }, LPTBUS_ERROR_ARGUMENT}}) {
        Driver d(kClassic16x2);
        c.arrange(d);
        char codes[1] = {'x'};
        EXPECT_EQ(lptbus_lcd_read(&d.lcd, 0, 3, codes, 0), c.status) << c.name;
        EXPECT_EQ(codes[0], '\0') << c.name;
        char text[1] = {'x'};
        // The UTF-8 read is given a 1-byte buffer, room for the terminator only.
        EXPECT_EQ(lptbus_lcd_read_utf8(&d.lcd, 0, 3, 0, text, 1), c.status) << c.name;
        EXPECT_EQ(text[0], '\0') << c.name;
    }
}

TEST(DriverFailure, BadArgumentsAreRefusedBeforeThePort)
{
    OnBench on;
    lptbus_lcd_pins pins;
    // 2 is neither the classic nor the backpack preset.
    EXPECT_EQ(lptbus_lcd_wiring(2, &pins), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, nullptr), LPTBUS_ERROR_ARGUMENT);
    ASSERT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_BACKPACK, &pins), LPTBUS_OK);
    lptbus_lcd lcd{};
    lptbus_lcd_pins twice = pins;
    twice.e = twice.rs;
    lptbus_lcd_pins off_chip = pins;
    off_chip.data[3] = 8;
    struct Setup {
        int address;
        const lptbus_lcd_pins* pins;
        int columns;
        int rows;
    };
    // These are refused: addresses 0x28, 0x1F and 0x40, E on the same pin as RS, a data line on
    // pin 8 of an 8-pin expander, no pins, 3 rows, 12 columns and 40x4.
    for (const Setup& s : {Setup{0x28, &pins, 16, 2}, Setup{0x1F, &pins, 16, 2}, Setup{0x40, &pins, 16, 2},
                           Setup{0x27, &twice, 16, 2}, Setup{0x27, &off_chip, 16, 2}, Setup{0x27, nullptr, 16, 2},
                           Setup{0x27, &pins, 16, 3}, Setup{0x27, &pins, 12, 2}, Setup{0x27, &pins, 40, 4}}) {
        EXPECT_EQ(lptbus_lcd_setup(&lcd, s.address, s.pins, s.columns, s.rows), LPTBUS_ERROR_ARGUMENT)
            << std::hex << s.address << " " << std::dec << s.columns << "x" << s.rows;
    }
    // After only failed setups, `lcd` is still zeroed and is refused.
    EXPECT_EQ(lptbus_lcd_print(&lcd, "never set up"), LPTBUS_ERROR_ARGUMENT);
    ASSERT_EQ(lptbus_lcd_setup(&lcd, 0x27, &pins, 16, 2), LPTBUS_OK);
    char buffer[20];
    const unsigned char rows[8] = {};
    EXPECT_EQ(lptbus_lcd_set_cursor(&lcd, 2, 0), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_set_cursor(&lcd, 0, 16), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_print_at(&lcd, -1, 0, "x"), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_write(&lcd, "x", -1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_define_char(&lcd, 8, rows), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_define_char(&lcd, 0, nullptr), LPTBUS_ERROR_ARGUMENT);
    // Column 10 plus 7 characters runs past the 16 columns.
    EXPECT_EQ(lptbus_lcd_read(&lcd, 0, 10, buffer, 7), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_read(&lcd, 0, 1, buffer, INT_MAX), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_read(&lcd, 0, 0, nullptr, 1), LPTBUS_ERROR_ARGUMENT);
    // A refused read leaves a terminated buffer all the same.
    for (const int column : {16, 17}) {
        buffer[0] = 'x';
        EXPECT_EQ(lptbus_lcd_read(&lcd, 0, column, buffer, 0), LPTBUS_ERROR_ARGUMENT);
        EXPECT_EQ(buffer[0], '\0') << "column " << column;
    }
    EXPECT_EQ(lptbus_lcd_init(nullptr), LPTBUS_ERROR_ARGUMENT);
    // No port was opened and nothing was accessed: every refusal came before the port.
    EXPECT_EQ(on.bench.accesses(), 0u);
}

}  // namespace
}  // namespace lptbus::sim
