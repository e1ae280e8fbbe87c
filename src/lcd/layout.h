// How a display hangs on its expander and what its glass shows: the wiring
// presets (the classic board, the common backpack), a pin map as masks, the
// expander addresses allowed; the geometries are in lcd/geometry.h. A wiring
// is the display link's transport: the protocol (lcd/protocol.h) is the same
// on every one.
#pragma once

#include <array>
#include <bit>
#include <optional>

#include "lcd/geometry.h"
#include "lcd/pins.h"
#include "lptbus.h"

namespace lptbus::lcd {

constexpr int kDataLines = 4;  // DB4..DB7

namespace wiring {

constexpr unsigned char pin_number(int mask)
{
    return static_cast<unsigned char>(std::countr_zero(static_cast<unsigned>(mask)));
}

constexpr unsigned char kFirstDataPin = pin_number(kPinsData);

// The classic board's map, from the pins the classic functions drive.
inline constexpr lptbus_lcd_pins kClassic = {
    pin_number(kPinRegisterSelect),
    pin_number(kPinReadWrite),
    pin_number(kPinEnable),
    pin_number(kPinBacklight),
    {kFirstDataPin, kFirstDataPin + 1, kFirstDataPin + 2, kFirstDataPin + 3},
};

// The common backpack: RS, R/W and E swap places with the classic board's.
inline constexpr lptbus_lcd_pins kBackpack = {0, 1, 2, 3, {4, 5, 6, 7}};

}  // namespace wiring

// The preset of that number (LPTBUS_LCD_CLASSIC, LPTBUS_LCD_BACKPACK).
std::optional<lptbus_lcd_pins> wiring_preset(int which);

// Eight distinct pins 0..7.
bool pins_valid(const lptbus_lcd_pins &pins);

// A PCF8574 (0x20..0x27) or PCF8574A (0x38..0x3F) address.
bool expander_address_valid(int address);

// A pin map as expander byte masks.
class PinMasks {
public:
    constexpr explicit PinMasks(const lptbus_lcd_pins &pins)
        : rs_(1 << pins.rs),
          rw_(1 << pins.rw),
          e_(1 << pins.e),
          backlight_(1 << pins.backlight),
          data_lines_{1 << pins.data[0], 1 << pins.data[1], 1 << pins.data[2], 1 << pins.data[3]},
          data_(data_lines_[0] | data_lines_[1] | data_lines_[2] | data_lines_[3])
    {
    }

    constexpr int rs() const { return rs_; }
    constexpr int rw() const { return rw_; }
    constexpr int e() const { return e_; }
    constexpr int backlight() const { return backlight_; }
    constexpr int data() const { return data_; }  // every data pin

    // The data pins that carry the low 4 bits of nibble.
    constexpr int data_for(int nibble) const
    {
        int pins = 0;
        for (int bit = 0; bit < kDataLines; ++bit) {
            if ((nibble >> bit) & 1) pins |= data_lines_[static_cast<std::size_t>(bit)];
        }
        return pins;
    }

    // The nibble the data pins of a pin byte carry.
    constexpr int nibble_of(int pins) const
    {
        int nibble = 0;
        for (int bit = 0; bit < kDataLines; ++bit) {
            if ((pins & data_lines_[static_cast<std::size_t>(bit)]) != 0) nibble |= 1 << bit;
        }
        return nibble;
    }

private:
    int rs_;
    int rw_;
    int e_;
    int backlight_;
    std::array<int, kDataLines> data_lines_;
    int data_;
};

// The classic board as masks: the classic functions' transport.
inline constexpr PinMasks kClassicBoard{wiring::kClassic};

static_assert(kClassicBoard.e() == kPinEnable && kClassicBoard.rw() == kPinReadWrite &&
              kClassicBoard.rs() == kPinRegisterSelect && kClassicBoard.backlight() == kPinBacklight &&
              kClassicBoard.data() == kPinsData && kClassicBoard.data_for(kNibbleMask) == kPinsData);

}  // namespace lptbus::lcd
