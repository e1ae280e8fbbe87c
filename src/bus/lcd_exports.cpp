// The classic display functions and data, on the default bus: the same
// calls as on any bus (bus_classic_exports.cpp), with LPTBUS_DEFAULT_BUS.
#include "lptbus.h"

extern "C" {

LPTBUS_API int lcd_BACKLIGHT = 0;
LPTBUS_API int lcd_ADRESS = 0;
LPTBUS_API char lcd_STRING[32] = {};

LPTBUS_API int lcd_get_adress(void)
{
    return lptbus_bus_classic_get_adress(LPTBUS_DEFAULT_BUS);
}

LPTBUS_API void lcd_init(void)
{
    lptbus_bus_classic_init(LPTBUS_DEFAULT_BUS);
}

LPTBUS_API int lcd_instr(int instruction)
{
    return lptbus_bus_classic_instr(LPTBUS_DEFAULT_BUS, instruction);
}

LPTBUS_API int lcd_wchar(int character)
{
    return lptbus_bus_classic_wchar(LPTBUS_DEFAULT_BUS, character);
}

LPTBUS_API int lcd_rchar(int *character, int address)
{
    return lptbus_bus_classic_rchar(LPTBUS_DEFAULT_BUS, character, address);
}

LPTBUS_API int lcd_write_str(const char *text)
{
    return lptbus_bus_classic_write_str(LPTBUS_DEFAULT_BUS, text);
}

LPTBUS_API int lcd_read_str(int count, int address, char *destination)
{
    return lptbus_bus_classic_read_str(LPTBUS_DEFAULT_BUS, count, address, destination);
}

LPTBUS_API int lcd_backlight(int on)
{
    return lptbus_bus_classic_backlight(LPTBUS_DEFAULT_BUS, on);
}

}  // extern "C"
