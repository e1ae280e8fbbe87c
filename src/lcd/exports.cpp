// The display layer's exported functions and data.
#include "lcd/display.h"
#include "lptbus.h"

using namespace lptbus::lcd;

extern "C" {

LPTBUS_API int lcd_BACKLIGHT = 0;
LPTBUS_API int lcd_ADRESS = 0;
LPTBUS_API char lcd_STRING[32] = {};

LPTBUS_API int lcd_get_adress(void)
{
    return address_counter();
}

LPTBUS_API void lcd_init(void)
{
    initialise();
}

LPTBUS_API int lcd_instr(int instruction)
{
    return write_instruction(instruction);
}

LPTBUS_API int lcd_wchar(int character)
{
    return write_character(character);
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int lcd_rchar(int *character, int address)
{
    return read_character(character, address);
}

LPTBUS_API int lcd_write_str(const char *text)
{
    return write_text(text);
}

LPTBUS_API int lcd_read_str(int count, int address, char *destination)
{
    return read_text(count, address, destination);
}

LPTBUS_API int lcd_backlight(int on)
{
    return switch_backlight(on);
}

}  // extern "C"
