// UTF-8 text through the display driver on the bench: what reaches the
// display's memory, what its picture shows, and what reads back, on either
// character ROM; and the bench's ROM agreeing with the library's table.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "lcd/rom_characters.h"
#include "on_bench.h"
#include "sim/display/character_rom.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

// Both the bench's display expander and the address handed to lptbus_lcd_setup come from this one
// constant, so the library's writes reach the expander the simulated display hangs on.
constexpr int kBackpackAddress = 0x27;

// A bench with a 16x2 display behind a single pcf8574 at the backpack address, wired in the
// "backpack" layout that the library's LPTBUS_LCD_BACKPACK pin table must match.
BenchConfig backpack_16x2()
{
    BenchConfig config;
    config.geometry = {16, 2};
    config.devices = {{"pcf8574", kBackpackAddress, ""}};
    config.display_expander = kBackpackAddress;
    config.display_wiring = "backpack";
    return config;
}

class TextDisplay {
public:
    // The bench is built before the library is pointed at it, then the order is: pin table, port,
    // then setup with the glass size (16 columns, 2 rows), then init.
    TextDisplay() : on(backpack_16x2())
    {
        lptbus_lcd_pins pins;
        EXPECT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_BACKPACK, &pins), LPTBUS_OK);
        EXPECT_EQ(init_iic(0), 0x378);
        EXPECT_EQ(lptbus_lcd_setup(&lcd, kBackpackAddress, &pins, 16, 2), LPTBUS_OK);
        EXPECT_EQ(lptbus_lcd_init(&lcd), LPTBUS_OK);
    }
    // Returns the raw character codes held for the row, not UTF-8, so tests can check which ROM
    // code a character became.
    std::string row_codes(int row) const { return on.bench.display().row(row); }
    std::string read_back(int row, int column, int count)
    {
        // The buffer is value-initialized and sized by the library's own macro for 16 characters,
        // so the returned string always stops at a NUL.
        std::array<char, LPTBUS_LCD_UTF8_SIZE(16)> text{};
        EXPECT_EQ(lptbus_lcd_read_utf8(&lcd, row, column, count, text.data(), static_cast<int>(text.size())),
                  LPTBUS_OK);
        return text.data();
    }
    OnBench on;
    lptbus_lcd lcd{};
};

// On the A00 ROM the degree sign becomes 0xDF and the arrow 0x7E; the bench picture turns those
// codes back into the same Unicode, and reading back does the same through the library.
TEST(DisplayText, DegreesAndArrowShowOnTheGlassAndReadBackOnA00)
{
    TextDisplay d;
    int replaced = -1;
    ASSERT_EQ(lptbus_lcd_print_utf8(&d.lcd, 0, 0, "25°C →", -1, &replaced), LPTBUS_OK);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(d.row_codes(0).substr(0, 6), "25\xDF" "C \x7E");
    const std::string picture = d.on.bench.picture();
    EXPECT_NE(picture.find("|25°C →          |\n"), std::string::npos) << picture;
    EXPECT_EQ(d.read_back(0, 0, 6), "25°C →");
    EXPECT_EQ(d.on.bench.display().violations_text(), "");
}

// Three replacements: é has no A00 code, 0xFF is not valid UTF-8, and '~' has no A00 code because
// 0x7E there is the arrow. Each becomes '?', and '?' reads back unchanged.
TEST(DisplayText, ACharacterTheRomLacksIsAQuestionMarkAndCounted)
{
    TextDisplay d;
    int replaced = -1;
    ASSERT_EQ(lptbus_lcd_print_utf8(&d.lcd, 1, 2, "é\xFF~ok", -1, &replaced), LPTBUS_OK);
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(d.row_codes(1).substr(2, 5), "???ok");
    EXPECT_EQ(d.read_back(1, 2, 5), "???ok");
}

// On A02 the same text needs other codes (degree 0xB0, arrow 0x1A, é 0xE9), and '~' fits, so
// nothing is replaced; a ROM value that is not one of the library's ROM constants is refused.
TEST(DisplayText, TheEuropeanRomTakesOtherCodes)
{
    TextDisplay d;
    ASSERT_EQ(lptbus_lcd_set_rom(&d.lcd, LPTBUS_LCD_ROM_A02), LPTBUS_OK);
    int replaced = -1;
    ASSERT_EQ(lptbus_lcd_print_utf8(&d.lcd, 0, 0, "25°C → é~", -1, &replaced), LPTBUS_OK);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(d.row_codes(0).substr(0, 9), "25\xB0" "C \x1A \xE9~");
    EXPECT_EQ(d.read_back(0, 0, 9), "25°C → é~");
    EXPECT_EQ(lptbus_lcd_set_rom(&d.lcd, 2), LPTBUS_ERROR_ARGUMENT);
}

// U+E002 and the raw byte 0x02 both land as code 2, which is CGRAM slot 2; reading back turns
// every CGRAM code into its private-use character.
TEST(DisplayText, CustomCharactersArePrivateUseBothWays)
{
    TextDisplay d;
    const std::array<unsigned char, 8> bell = {0x04, 0x0E, 0x0E, 0x0E, 0x1F, 0x00, 0x04, 0x00};
    ASSERT_EQ(lptbus_lcd_define_char(&d.lcd, 2, bell.data()), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&d.lcd, 0, 0, "\uE002\x02!"), LPTBUS_OK);
    EXPECT_EQ(d.row_codes(0).substr(0, 3), "\x02\x02!");
    EXPECT_EQ(d.read_back(0, 0, 3), "\uE002\uE002!");
}

TEST(DisplayText, TextAtTheCursorAndWithALength)
{
    TextDisplay d;
    // Row 1, column 0; the print below passes row -1 and column 99 and still lands here, so the
    // position comes from the cursor.
    ASSERT_EQ(lptbus_lcd_set_cursor(&d.lcd, 1, 0), LPTBUS_OK);
    int replaced = -1;
    // Five bytes: the arrow, then the first byte of a cut-off degree sign.
    ASSERT_EQ(lptbus_lcd_print_utf8(&d.lcd, -1, 99, "ab→\xC2\xB0", 6, &replaced), LPTBUS_OK);
    // Six of the seven bytes: a, b, the three-byte arrow, and 0xC2 alone, which counts as the
    // single replacement.
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(d.read_back(1, 0, 4), "ab→?");
    // Continues from where the last print left the cursor, after four characters.
    ASSERT_EQ(lptbus_lcd_print(&d.lcd, "¥"), LPTBUS_OK);
    EXPECT_EQ(d.read_back(1, 0, 5), "ab→?¥");
}

// Every call here is refused: a third row on two rows, null text, length -2, row -1, a buffer one
// byte too small, 14+4 columns past 16, a null buffer. The access count shows nothing reached the
// bus, and replaced is still set to 0.
TEST(DisplayText, RefusesWhatItCannotDoBeforeTheBus)
{
    TextDisplay d;
    const std::uint64_t before = d.on.bench.accesses();
    int replaced = -1;
    std::array<char, LPTBUS_LCD_UTF8_SIZE(4)> text{};
    EXPECT_EQ(lptbus_lcd_print_utf8(&d.lcd, 2, 0, "x", -1, &replaced), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(lptbus_lcd_print_utf8(&d.lcd, 0, 0, nullptr, 1, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_print_utf8(&d.lcd, 0, 0, "x", -2, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_print_at(&d.lcd, -1, 0, "x"), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_read_utf8(&d.lcd, 0, 0, 4, text.data(), static_cast<int>(text.size()) - 1),
              LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_read_utf8(&d.lcd, 0, 14, 4, text.data(), static_cast<int>(text.size())),
              LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_lcd_read_utf8(&d.lcd, 0, 0, 1, nullptr, 8), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(d.on.bench.accesses(), before);
}

// The bench draws a glyph for exactly the A00 codes the library's table has
// a character for, but for the two glyphs no single character stands for.
TEST(DisplayText, TheBenchRomAndTheLibraryTableAgree)
{
    // Codes below 0x10 are skipped because 0x00-0x0F are CGRAM codes, not ROM glyphs.
    constexpr std::uint8_t kSuperscriptMinusOne = 0xE9;
    constexpr std::uint8_t kXBar = 0xF8;
    for (int code = 0x10; code < lcd::kRomCodes; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const bool has_glyph = rom_glyph(c).has_value();
        const bool has_character = !lcd::kA00Characters[c].empty();
        if (c == kSuperscriptMinusOne || c == kXBar) {
            EXPECT_TRUE(has_glyph && !has_character) << code;
        } else {
            EXPECT_EQ(has_glyph, has_character) << code;
        }
    }
}

}  // namespace
}  // namespace lptbus::sim
