// The HD44780 instructions the library sends.
#pragma once

namespace lptbus::lcd {

constexpr int kClearDisplay = 0x01;
constexpr int kReturnHome = 0x02;
constexpr int kEntryModeIncrement = 0x06;       // address increments, no display shift
constexpr int kDisplayOff = 0x08;               // display, cursor and blink off
constexpr int kDisplayOnCursorOn = 0x0E;        // display and cursor on, no blink
constexpr int kFunctionSet4Bit2Lines = 0x28;    // 4-bit interface, 2 lines, 5x8 dots
constexpr int kSetDdramAddress = 0x80;          // + address 0..127

// The high halves sent one by one while the display may still be in 8-bit
// mode: function set with an 8-bit interface, then with a 4-bit one.
constexpr int kFunctionSet8BitHalf = 0x3;
constexpr int kFunctionSet4BitHalf = 0x2;

// Each instruction with its option bits, for the display driver.
constexpr int kEntryModeSet = 0x04;
constexpr int kEntryIncrement = 0x02;           // left to right
constexpr int kEntryShiftBit = 0x01;            // the display shifts with each character written
constexpr int kDisplayControl = 0x08;
constexpr int kDisplayOnBit = 0x04;
constexpr int kCursorOnBit = 0x02;
constexpr int kBlinkOnBit = 0x01;
constexpr int kShiftDisplay = 0x18;             // cursor or display shift: the display, left
constexpr int kShiftRightBit = 0x04;
constexpr int kFunctionSet4Bit = 0x20;          // 4-bit interface, 1 line, 5x8 dots
constexpr int kTwoLinesBit = 0x08;
constexpr int kSetCgramAddress = 0x40;          // + character * 8 + row
constexpr int kCgramRowsPerCharacter = 8;
constexpr int kCgramRowDots = 0x1F;             // five dots a row, bit 4 the leftmost
constexpr int kCustomCharacters = 8;

}  // namespace lptbus::lcd
