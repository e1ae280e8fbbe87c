// The streamed display driver on any bus: each call holds the bus for the
// whole of its stream.
#include "bus/held.h"
#include "lcd/driver.h"
#include "lcd/instructions.h"
#include "lptbus.h"

using lptbus::bus::Held;
using namespace lptbus::lcd;

namespace {

// Runs a driver operation on the bus's master: its result, or
// LPTBUS_ERROR_NOT_OPEN when the handle names no open bus.
template <typename Operation, typename... Arguments>
int on_bus(lptbus_bus bus, Operation operation, lptbus_lcd *lcd, Arguments... arguments)
{
    // Held takes the bus's lock here and keeps it until on_bus returns, so every port access of
    // the driver operation happens under one hold; LPTBUS_DEFAULT_BUS maps to the default bus.
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    // The arguments arrive by value and pass through unchanged after the master and lcd, so once
    // the bus is open each export returns exactly the driver's result.
    return operation(held->master, lcd, arguments...);
}

}  // namespace

extern "C" {

// Init, clear and home take nothing but the display, so they pass no further arguments.
LPTBUS_API int lptbus_bus_lcd_init(lptbus_bus bus, lptbus_lcd *lcd) { return on_bus(bus, driver::initialise, lcd); }
LPTBUS_API int lptbus_bus_lcd_clear(lptbus_bus bus, lptbus_lcd *lcd) { return on_bus(bus, driver::clear, lcd); }
LPTBUS_API int lptbus_bus_lcd_home(lptbus_bus bus, lptbus_lcd *lcd) { return on_bus(bus, driver::home, lcd); }

LPTBUS_API int lptbus_bus_lcd_set_cursor(lptbus_bus bus, lptbus_lcd *lcd, int row, int column)
{
    return on_bus(bus, driver::set_cursor, lcd, row, column);
}

LPTBUS_API int lptbus_bus_lcd_print(lptbus_bus bus, lptbus_lcd *lcd, const char *text)
{
    // Prints at the current cursor; a NULL text goes with length 0 rather than kUpToTerminator,
    // and no count of replacements is asked for.
    return on_bus(bus, driver::write_text, lcd, driver::kAtCursor, 0, text,
                  text == nullptr ? 0 : driver::kUpToTerminator, static_cast<int *>(nullptr));
}

LPTBUS_API int lptbus_bus_lcd_write(lptbus_bus bus, lptbus_lcd *lcd, const char *bytes, int length)
{
    // Unlike print, the length is the caller's, so the bytes need no terminator.
    return on_bus(bus, driver::write, lcd, bytes, length);
}

LPTBUS_API int lptbus_bus_lcd_print_at(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, const char *text)
{
    // A row of -1 is no cursor move here: the row is checked first.
    if (row == driver::kAtCursor) return LPTBUS_ERROR_ARGUMENT;
    // Once the row has passed its check, this is the same call as print, with the caller's row and
    // column.
    return on_bus(bus, driver::write_text, lcd, row, column, text, text == nullptr ? 0 : driver::kUpToTerminator,
                  static_cast<int *>(nullptr));
}

LPTBUS_API int lptbus_bus_lcd_print_utf8(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, const char *text,
                                         int length, int *replaced)
{
    // The count is zeroed before the bus is taken, so the caller reads 0 even when the handle
    // names no open bus and the driver never runs.
    if (replaced != nullptr) *replaced = 0;
    return on_bus(bus, driver::write_text, lcd, row, column, text, length, replaced);
}

LPTBUS_API int lptbus_bus_lcd_cursor(lptbus_bus bus, lptbus_lcd *lcd, int on)
{
    // Cursor, blink and display differ only in the bit handed to display_control; any nonzero on,
    // say 5, becomes true.
    return on_bus(bus, driver::display_control, lcd, kCursorOnBit, on != 0);
}

LPTBUS_API int lptbus_bus_lcd_blink(lptbus_bus bus, lptbus_lcd *lcd, int on)
{
    return on_bus(bus, driver::display_control, lcd, kBlinkOnBit, on != 0);
}

LPTBUS_API int lptbus_bus_lcd_display(lptbus_bus bus, lptbus_lcd *lcd, int on)
{
    return on_bus(bus, driver::display_control, lcd, kDisplayOnBit, on != 0);
}

LPTBUS_API int lptbus_bus_lcd_scroll(lptbus_bus bus, lptbus_lcd *lcd, int right)
{
    // Scroll, entry, autoscroll and backlight normalise their flag the same way: 0 is false,
    // anything else true.
    return on_bus(bus, driver::scroll, lcd, right != 0);
}

LPTBUS_API int lptbus_bus_lcd_entry(lptbus_bus bus, lptbus_lcd *lcd, int left_to_right)
{
    return on_bus(bus, driver::entry, lcd, left_to_right != 0);
}

LPTBUS_API int lptbus_bus_lcd_autoscroll(lptbus_bus bus, lptbus_lcd *lcd, int on)
{
    return on_bus(bus, driver::autoscroll, lcd, on != 0);
}

LPTBUS_API int lptbus_bus_lcd_backlight(lptbus_bus bus, lptbus_lcd *lcd, int on)
{
    return on_bus(bus, driver::backlight, lcd, on != 0);
}

LPTBUS_API int lptbus_bus_lcd_define_char(lptbus_bus bus, lptbus_lcd *lcd, int index, const unsigned char rows[8])
{
    return on_bus(bus, driver::define_character, lcd, index, rows);
}

LPTBUS_API int lptbus_bus_lcd_read(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, char *buffer, int count)
{
    return on_bus(bus, driver::read, lcd, row, column, buffer, count);
}

LPTBUS_API int lptbus_bus_lcd_read_utf8(lptbus_bus bus, lptbus_lcd *lcd, int row, int column, int count, char *text,
                                        int size)
{
    // Unlike read, count comes before the text buffer, and the buffer's size is given separately.
    return on_bus(bus, driver::read_text, lcd, row, column, count, text, size);
}

LPTBUS_API int lptbus_bus_lcd_address(lptbus_bus bus, lptbus_lcd *lcd)
{
    return on_bus(bus, driver::address_counter, lcd);
}

}  // extern "C"
