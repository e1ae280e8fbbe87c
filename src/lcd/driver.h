// The display driver behind the lptbus_lcd_ functions: each operation checks
// its arguments, then runs as one stream (lcd/stream.h) on the master's bus.
// Results as the public header gives them.
#pragma once

#include "i2c/master.h"
#include "lptbus.h"

namespace lptbus::lcd::driver {

int setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows);
int initialise(i2c::Master &master, lptbus_lcd *lcd);
int clear(i2c::Master &master, lptbus_lcd *lcd);
int home(i2c::Master &master, lptbus_lcd *lcd);
int set_cursor(i2c::Master &master, lptbus_lcd *lcd, int row, int column);
int set_rom(lptbus_lcd *lcd, int rom);
int write(i2c::Master &master, lptbus_lcd *lcd, const char *bytes, int length);
// UTF-8 text at row, column, or at the cursor for row kAtCursor; `replaced`
// may be null.
constexpr int kAtCursor = -1;
constexpr int kUpToTerminator = -1;  // the length of a text that ends at a 0 byte
int write_text(i2c::Master &master, lptbus_lcd *lcd, int row, int column, const char *text, int length, int *replaced);
int display_control(i2c::Master &master, lptbus_lcd *lcd, int bit, bool on);
int scroll(i2c::Master &master, lptbus_lcd *lcd, bool right);
int entry(i2c::Master &master, lptbus_lcd *lcd, bool left_to_right);
int autoscroll(i2c::Master &master, lptbus_lcd *lcd, bool on);
int backlight(i2c::Master &master, lptbus_lcd *lcd, bool on);
int define_character(i2c::Master &master, lptbus_lcd *lcd, int index, const unsigned char *rows);
int read(i2c::Master &master, lptbus_lcd *lcd, int row, int column, char *buffer, int count);
int read_text(i2c::Master &master, lptbus_lcd *lcd, int row, int column, int count, char *text, int size);
int address_counter(i2c::Master &master, lptbus_lcd *lcd);

}  // namespace lptbus::lcd::driver
