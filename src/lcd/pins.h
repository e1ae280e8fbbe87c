// The classic board: how the display hangs on its expander, which the classic
// lcd_ functions drive. Bit k of every expander byte is pin Pk. DB0..DB3 of
// the display are not connected, so every byte crosses as two 4-bit halves on
// DB4..DB7, the high half first.
#pragma once

namespace lptbus::lcd {

// The display hangs on the expander at this sub-address.
constexpr int kDisplayExpander = 0;

constexpr int kPinEnable = 0x01;          // P0: E, the display latches on its falling edge
constexpr int kPinReadWrite = 0x02;       // P1: R/W, 1 = the display drives the data pins
constexpr int kPinRegisterSelect = 0x04;  // P2: RS, 0 = instruction/status, 1 = data RAM
constexpr int kPinBacklight = 0x08;       // P3: backlight switch, 1 = on
constexpr int kPinsData = 0xF0;           // P4..P7: DB4..DB7
constexpr int kDataShift = 4;             // nibble bit 0 sits on P4

constexpr int kNibbleMask = 0x0F;

// Whole expander bytes with E low, so the display takes nothing from them.
constexpr int kBacklightOnly = kPinBacklight;  // 0x08
constexpr int kAllPinsLow = 0x00;

}  // namespace lptbus::lcd
