#include "lcd/layout.h"

#include "pcf8574/address.h"

namespace lptbus::lcd {
namespace {

constexpr int kPins = 8;

}  // namespace

std::optional<lptbus_lcd_pins> wiring_preset(int which)
{
    switch (which) {
    case LPTBUS_LCD_CLASSIC: return wiring::kClassic;
    case LPTBUS_LCD_BACKPACK: return wiring::kBackpack;
    default: return std::nullopt;
    }
}

bool pins_valid(const lptbus_lcd_pins &pins)
{
    const std::array<int, kPins> all = {pins.rs,      pins.rw,      pins.e,       pins.backlight,
                                        pins.data[0], pins.data[1], pins.data[2], pins.data[3]};
    unsigned used = 0;
    for (const int pin : all) {
        if (pin >= kPins) return false;
        used |= 1u << pin;
    }
    return std::popcount(used) == kPins;
}

bool expander_address_valid(int address)
{
    return pcf8574::kPcf8574Addresses.holds(address) || pcf8574::kPcf8574aAddresses.holds(address);
}

}  // namespace lptbus::lcd
