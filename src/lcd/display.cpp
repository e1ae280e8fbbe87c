// The display operations a host calls: initialisation into 4-bit mode,
// instructions, characters, strings, read-back and the backlight.
#include <algorithm>
#include <cstring>

#include "lcd/instructions.h"
#include "lcd/link.h"
#include "lcd/pins.h"
#include "lptbus.h"
#include "platform/platform.h"

using namespace lptbus::lcd;

extern "C" {
LPTBUS_API int lcd_BACKLIGHT = 0;
LPTBUS_API int lcd_ADRESS = 0;
LPTBUS_API char lcd_STRING[32] = {};
}

namespace {

constexpr int kRegisterInstruction = 0;
constexpr int kRegisterData = 1;

constexpr std::size_t kVisibleColumns = 16;  // one row of the 16-character display
constexpr int kStringCapacity = static_cast<int>(sizeof lcd_STRING) - 1;  // room for the terminator

// Power-up waits of the HD44780's reset-by-instruction sequence.
constexpr int kPowerUpMs = 15;
constexpr int kAfterFirstFunctionSetMs = 5;
constexpr int kYield = 0;

// A byte crosses as two halves, high first, after the display reports ready.
int transfer_byte(int register_select, int value)
{
    if (lcd_busy() != 0) return 0;
    lcd_send_nibble(register_select, value >> kDataShift);
    return lcd_send_nibble(register_select, value & kNibbleMask);
}

int set_ddram_address(int address)
{
    return lcd_instr(static_cast<int>(static_cast<unsigned>(kSetDdramAddress) +
                                      static_cast<unsigned>(address)));
}

}  // namespace

extern "C" {

LPTBUS_API int lcd_instr(int instruction)
{
    return transfer_byte(kRegisterInstruction, instruction);
}

LPTBUS_API int lcd_wchar(int character)
{
    return transfer_byte(kRegisterData, character);
}

LPTBUS_API void lcd_init(void)
{
    using lptbus::platform::sleep_ms;
    // The flag goes up first, so every byte of the sequence keeps the light on.
    lcd_BACKLIGHT = 1;
    iic_tx_pcf8574(kBacklightOnly, lcd_pcf_address);
    sleep_ms(kPowerUpMs);
    lcd_send_nibble(kRegisterInstruction, kFunctionSet8BitHalf);
    sleep_ms(kAfterFirstFunctionSetMs);
    lcd_send_nibble(kRegisterInstruction, kFunctionSet8BitHalf);
    sleep_ms(kYield);
    lcd_send_nibble(kRegisterInstruction, kFunctionSet8BitHalf);
    sleep_ms(kYield);
    lcd_send_nibble(kRegisterInstruction, kFunctionSet4BitHalf);
    // From here on every byte crosses as two halves.
    lcd_instr(kFunctionSet4Bit2Lines);
    lcd_instr(kDisplayOff);
    lcd_instr(kClearDisplay);
    lcd_instr(kReturnHome);
    lcd_instr(kEntryModeIncrement);
    lcd_instr(kDisplayOnCursorOn);
    lcd_ADRESS = 0;
    lcd_BACKLIGHT = 1;
    lcd_address = 0;
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int lcd_rchar(int *character, int address)
{
    const int result = set_ddram_address(address);
    if (lcd_busy() == 0) {
        const int high = lcd_receive_nibble(kRegisterData);
        const int low = lcd_receive_nibble(kRegisterData);
        if (character != nullptr) *character = high | (low >> kDataShift);
    }
    return result;
}

LPTBUS_API int lcd_write_str(const char *text)
{
    if (text == nullptr) return 1;
    const std::size_t length = std::min(std::strlen(text), kVisibleColumns);
    for (std::size_t i = 0; i < length; ++i) {
        lcd_wchar(static_cast<signed char>(text[i]));
    }
    return 1;
}

LPTBUS_API int lcd_read_str(int count, int address, char *destination)
{
    const int characters = std::min(count, kStringCapacity);
    // A position whose read is skipped keeps the value before it; the first
    // position starts from 0.
    int character = 0;
    int i = 0;
    while (i < characters) {
        lcd_rchar(&character, static_cast<int>(static_cast<unsigned>(address) +
                                               static_cast<unsigned>(i)));
        lcd_STRING[i] = static_cast<char>(character);
        ++i;
        set_ddram_address(static_cast<int>(static_cast<unsigned>(address) +
                                           static_cast<unsigned>(i)));
    }
    lcd_STRING[i] = '\0';
    if (destination != nullptr) std::strcpy(destination, lcd_STRING);
    return 1;
}

LPTBUS_API int lcd_backlight(int on)
{
    lcd_BACKLIGHT = on;
    return iic_tx_pcf8574(on != 0 ? kBacklightOnly : kAllPinsLow, lcd_pcf_address);
}

}  // extern "C"
