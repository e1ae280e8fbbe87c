#include "options/lcd_choice.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "bus/expander_address.h"
#include "lptbus.h"
#include "lptbus.hpp"

namespace lptbus::tool {

namespace {

struct RomName {
    std::string_view name;
    std::string_view shown;
    int rom;
};

constexpr std::array<RomName, 2> kRoms = {{
    {"a00", "A00", LPTBUS_LCD_ROM_A00},
    {"a02", "A02", LPTBUS_LCD_ROM_A02},
}};

std::optional<int> rom_named(std::string_view name)
{
    const auto* found = std::find_if(kRoms.begin(), kRoms.end(), [name](const RomName& r) {
        return std::equal(name.begin(), name.end(), r.name.begin(), r.name.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    });
    if (found == kRoms.end()) return std::nullopt;
    return found->rom;
}

constexpr int kClassicDisplayAddress = write_address(kDisplaySubAddress) >> 1;
// The common backpack's PCF8574 with its three address pins pulled high.
constexpr int kUsualBackpackAddress = kFirstPcf8574 + kMaxSubAddress;

// The library knows which addresses and geometries it drives.
bool library_takes(const LcdChoice& choice)
{
    lptbus_lcd_pins pins;
    lptbus_lcd probe;
    constexpr int kColumns = 16;
    constexpr int kRows = 2;
    return lptbus_lcd_wiring(choice.wiring, &pins) == LPTBUS_OK &&
           lptbus_lcd_setup(&probe, choice.address, &pins, kColumns, kRows) == LPTBUS_OK;
}

}  // namespace

std::string_view LcdChoice::wiring_name() const
{
    return lptbus::wiring_name(static_cast<Wiring>(wiring));
}

std::string_view LcdChoice::rom_name() const
{
    for (const RomName& r : kRoms) {
        if (r.rom == rom) return r.shown;
    }
    return {};
}

bool LcdChoice::classic() const
{
    return address == kClassicDisplayAddress && wiring == LPTBUS_LCD_CLASSIC;
}

std::optional<int> wiring_named(std::string_view name)
{
    const std::optional<Wiring> wiring = lptbus::wiring_named(name);
    if (!wiring) return std::nullopt;
    return static_cast<int>(*wiring);
}

std::optional<LcdChoice> parse_lcd_choice(std::string_view text)
{
    const auto colon = text.find(':');
    const auto address = parse_number(text.substr(0, colon));
    if (!address || *address > kMaxByte) return std::nullopt;
    LcdChoice choice{static_cast<int>(*address), LPTBUS_LCD_CLASSIC, LPTBUS_LCD_ROM_A00};
    // Then a wiring, a ROM or both, in that order.
    std::string_view rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    if (colon != std::string_view::npos) {
        const auto next = rest.find(':');
        const std::string_view first = rest.substr(0, next);
        if (const auto wiring = wiring_named(first)) {
            choice.wiring = *wiring;
            rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
            if (next != std::string_view::npos && rest.empty()) return std::nullopt;
        }
        if (!rest.empty()) {
            const auto rom = rom_named(rest);
            if (!rom) return std::nullopt;
            choice.rom = *rom;
        } else if (first.empty()) {
            return std::nullopt;
        }
    }
    if (!library_takes(choice)) return std::nullopt;
    return choice;
}

std::vector<std::string> lcd_choice_words(const std::string& typing)
{
    constexpr char kPart = ':';
    const auto parts = std::count(typing.begin(), typing.end(), kPart);
    std::vector<std::string> words;
    if (parts == 0) {
        // Each wiring where its boards usually sit.
        words.push_back(std::string(kDefaultLcd));
        words.push_back(hex_byte(kUsualBackpackAddress) + kPart + std::string(lptbus::wiring_name(Wiring::backpack)));
        return words;
    }
    const std::string before = typing.substr(0, typing.rfind(kPart) + 1);
    if (parts == 1) {
        for (const auto& preset : wiring_names) words.push_back(before + std::string(preset.first));
    }
    if (parts <= 2) {
        for (const RomName& r : kRoms) words.push_back(before + std::string(r.name));
    }
    return words;
}

CLI::Validator lcd_choice()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_lcd_choice(text)) return {};
            return "--lcd '" + text +
                   "' is not ADDRESS[:classic|backpack][:a00|a02] with ADDRESS 0x20-0x27 or 0x38-0x3f (7-bit)";
        },
        "ADDRESS[:WIRING][:ROM]", "display");
}

}  // namespace lptbus::tool
