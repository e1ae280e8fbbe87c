// The display driver's exported functions.
#include "lcd/driver.h"
#include "lcd/instructions.h"
#include "lcd/layout.h"
#include "lptbus.h"

using namespace lptbus::lcd;

extern "C" {

LPTBUS_API int lptbus_lcd_wiring(int which, lptbus_lcd_pins *pins)
{
    const auto preset = wiring_preset(which);
    if (!preset || pins == nullptr) return LPTBUS_ERROR_ARGUMENT;
    *pins = *preset;
    return LPTBUS_OK;
}

LPTBUS_API int lptbus_lcd_setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows)
{
    return driver::setup(lcd, address, pins, columns, rows);
}

LPTBUS_API int lptbus_lcd_init(lptbus_lcd *lcd) { return driver::initialise(lcd); }
LPTBUS_API int lptbus_lcd_clear(lptbus_lcd *lcd) { return driver::clear(lcd); }
LPTBUS_API int lptbus_lcd_home(lptbus_lcd *lcd) { return driver::home(lcd); }

LPTBUS_API int lptbus_lcd_set_cursor(lptbus_lcd *lcd, int row, int column)
{
    return driver::set_cursor(lcd, row, column);
}

LPTBUS_API int lptbus_lcd_print(lptbus_lcd *lcd, const char *text)
{
    return driver::write_text(lcd, driver::kAtCursor, 0, text, text == nullptr ? 0 : driver::kUpToTerminator, nullptr);
}

LPTBUS_API int lptbus_lcd_write(lptbus_lcd *lcd, const char *bytes, int length)
{
    return driver::write(lcd, bytes, length);
}

LPTBUS_API int lptbus_lcd_print_at(lptbus_lcd *lcd, int row, int column, const char *text)
{
    // A row of -1 is no cursor move here: the row is checked first.
    if (row == driver::kAtCursor) return LPTBUS_ERROR_ARGUMENT;
    return driver::write_text(lcd, row, column, text, text == nullptr ? 0 : driver::kUpToTerminator, nullptr);
}

LPTBUS_API int lptbus_lcd_set_rom(lptbus_lcd *lcd, int rom) { return driver::set_rom(lcd, rom); }

LPTBUS_API int lptbus_lcd_print_utf8(lptbus_lcd *lcd, int row, int column, const char *text, int length,
                                     int *replaced)
{
    return driver::write_text(lcd, row, column, text, length, replaced);
}

LPTBUS_API int lptbus_lcd_cursor(lptbus_lcd *lcd, int on) { return driver::display_control(lcd, kCursorOnBit, on != 0); }
LPTBUS_API int lptbus_lcd_blink(lptbus_lcd *lcd, int on) { return driver::display_control(lcd, kBlinkOnBit, on != 0); }
LPTBUS_API int lptbus_lcd_display(lptbus_lcd *lcd, int on) { return driver::display_control(lcd, kDisplayOnBit, on != 0); }
LPTBUS_API int lptbus_lcd_scroll(lptbus_lcd *lcd, int right) { return driver::scroll(lcd, right != 0); }
LPTBUS_API int lptbus_lcd_entry(lptbus_lcd *lcd, int left_to_right) { return driver::entry(lcd, left_to_right != 0); }
LPTBUS_API int lptbus_lcd_autoscroll(lptbus_lcd *lcd, int on) { return driver::autoscroll(lcd, on != 0); }
LPTBUS_API int lptbus_lcd_backlight(lptbus_lcd *lcd, int on) { return driver::backlight(lcd, on != 0); }

LPTBUS_API int lptbus_lcd_define_char(lptbus_lcd *lcd, int index, const unsigned char rows[8])
{
    return driver::define_character(lcd, index, rows);
}

LPTBUS_API int lptbus_lcd_read(lptbus_lcd *lcd, int row, int column, char *buffer, int count)
{
    return driver::read(lcd, row, column, buffer, count);
}

LPTBUS_API int lptbus_lcd_read_utf8(lptbus_lcd *lcd, int row, int column, int count, char *text, int size)
{
    return driver::read_text(lcd, row, column, count, text, size);
}

LPTBUS_API int lptbus_lcd_address(lptbus_lcd *lcd) { return driver::address_counter(lcd); }

}  // extern "C"
