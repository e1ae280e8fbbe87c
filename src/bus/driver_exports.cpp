// The display driver's exported functions: those that reach the port are
// the same calls as on any bus (bus_display_exports.cpp), on the default bus.
#include "lcd/driver.h"
#include "lcd/layout.h"
#include "lptbus.h"

using namespace lptbus::lcd;

// Every forwarding call below names the default bus by this handle, so it holds the default bus's
// lock for its whole stream, as a call on any bus does.
constexpr lptbus_bus kDefault = LPTBUS_DEFAULT_BUS;

extern "C" {

LPTBUS_API int lptbus_lcd_wiring(int which, lptbus_lcd_pins *pins)
{
    // An unknown preset or a NULL pins is refused, and pins is written only on success.
    const auto preset = wiring_preset(which);
    if (!preset || pins == nullptr) return LPTBUS_ERROR_ARGUMENT;
    *pins = *preset;
    return LPTBUS_OK;
}

LPTBUS_API int lptbus_lcd_setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows)
{
    // Setup and set_rom call the driver directly, with no bus handle and no lock.
    return driver::setup(lcd, address, pins, columns, rows);
}

LPTBUS_API int lptbus_lcd_set_rom(lptbus_lcd *lcd, int rom) { return driver::set_rom(lcd, rom); }

// Each forwards unchanged, so results, argument errors included, are those of the bus calls.
LPTBUS_API int lptbus_lcd_init(lptbus_lcd *lcd) { return lptbus_bus_lcd_init(kDefault, lcd); }
LPTBUS_API int lptbus_lcd_clear(lptbus_lcd *lcd) { return lptbus_bus_lcd_clear(kDefault, lcd); }
LPTBUS_API int lptbus_lcd_home(lptbus_lcd *lcd) { return lptbus_bus_lcd_home(kDefault, lcd); }

LPTBUS_API int lptbus_lcd_set_cursor(lptbus_lcd *lcd, int row, int column)
{
    return lptbus_bus_lcd_set_cursor(kDefault, lcd, row, column);
}

LPTBUS_API int lptbus_lcd_print(lptbus_lcd *lcd, const char *text) { return lptbus_bus_lcd_print(kDefault, lcd, text); }

LPTBUS_API int lptbus_lcd_write(lptbus_lcd *lcd, const char *bytes, int length)
{
    return lptbus_bus_lcd_write(kDefault, lcd, bytes, length);
}

LPTBUS_API int lptbus_lcd_print_at(lptbus_lcd *lcd, int row, int column, const char *text)
{
    // The bus call refuses row kAtCursor before it takes the lock.
    return lptbus_bus_lcd_print_at(kDefault, lcd, row, column, text);
}

LPTBUS_API int lptbus_lcd_print_utf8(lptbus_lcd *lcd, int row, int column, const char *text, int length,
                                     int *replaced)
{
    // replaced is zeroed by the bus call before the bus is taken.
    return lptbus_bus_lcd_print_utf8(kDefault, lcd, row, column, text, length, replaced);
}

LPTBUS_API int lptbus_lcd_cursor(lptbus_lcd *lcd, int on) { return lptbus_bus_lcd_cursor(kDefault, lcd, on); }
LPTBUS_API int lptbus_lcd_blink(lptbus_lcd *lcd, int on) { return lptbus_bus_lcd_blink(kDefault, lcd, on); }
LPTBUS_API int lptbus_lcd_display(lptbus_lcd *lcd, int on) { return lptbus_bus_lcd_display(kDefault, lcd, on); }
// The bus calls turn any nonzero flag into true.
LPTBUS_API int lptbus_lcd_scroll(lptbus_lcd *lcd, int right) { return lptbus_bus_lcd_scroll(kDefault, lcd, right); }

LPTBUS_API int lptbus_lcd_entry(lptbus_lcd *lcd, int left_to_right)
{
    return lptbus_bus_lcd_entry(kDefault, lcd, left_to_right);
}

LPTBUS_API int lptbus_lcd_autoscroll(lptbus_lcd *lcd, int on) { return lptbus_bus_lcd_autoscroll(kDefault, lcd, on); }
LPTBUS_API int lptbus_lcd_backlight(lptbus_lcd *lcd, int on) { return lptbus_bus_lcd_backlight(kDefault, lcd, on); }

LPTBUS_API int lptbus_lcd_define_char(lptbus_lcd *lcd, int index, const unsigned char rows[8])
{
    return lptbus_bus_lcd_define_char(kDefault, lcd, index, rows);
}

LPTBUS_API int lptbus_lcd_read(lptbus_lcd *lcd, int row, int column, char *buffer, int count)
{
    // read fills a byte buffer; read_utf8 takes count before its text buffer and size, in the
    // order the bus call expects.
    return lptbus_bus_lcd_read(kDefault, lcd, row, column, buffer, count);
}

LPTBUS_API int lptbus_lcd_read_utf8(lptbus_lcd *lcd, int row, int column, int count, char *text, int size)
{
    return lptbus_bus_lcd_read_utf8(kDefault, lcd, row, column, count, text, size);
}

LPTBUS_API int lptbus_lcd_address(lptbus_lcd *lcd) { return lptbus_bus_lcd_address(kDefault, lcd); }

}  // extern "C"
