// --lcd ADDRESS[:classic|backpack][:a00|a02]: which expander the display
// hangs on, how it is wired, and which character ROM its chip has (A00, the
// Japanese font, unless it says A02, the European one). The default, the classic board on the expander at
// sub-address 0, is driven by the classic lcd_ functions; anything else by
// the lptbus_lcd_ driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cli_types.h"

namespace lptbus::tool {

struct LcdChoice {
    int address = 0;  // 7-bit
    int wiring = 0;   // LPTBUS_LCD_CLASSIC or LPTBUS_LCD_BACKPACK
    int rom = 0;      // LPTBUS_LCD_ROM_A00 or LPTBUS_LCD_ROM_A02
    std::string_view wiring_name() const;
    std::string_view rom_name() const;  // "A00", "A02"
    // The classic board on the classic functions' expander.
    bool classic() const;
};

inline constexpr std::string_view kDefaultLcd = "0x38:classic";

// The wiring preset of that name ("classic", "backpack"), as
// LPTBUS_LCD_CLASSIC or LPTBUS_LCD_BACKPACK; nothing for another name.
std::optional<int> wiring_named(std::string_view name);

// "0x27:backpack", "0x3F" (classic wiring), "0x27:backpack:a02", "0x38:a02";
// nothing for another address, wiring or ROM.
std::optional<LcdChoice> parse_lcd_choice(std::string_view text);

CLI::Validator lcd_choice();

// Completions of a choice being typed: the usual ones whole, then after each
// colon the wirings and the ROMs that may follow.
std::vector<std::string> lcd_choice_words(const std::string& typing);

}  // namespace lptbus::tool
