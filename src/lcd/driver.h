// The display driver behind the lptbus_lcd_ functions: each operation checks
// its arguments, then runs as one stream (lcd/stream.h). Results as the
// public header gives them.
#pragma once

#include "lptbus.h"

namespace lptbus::lcd::driver {

int setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows);
int initialise(lptbus_lcd *lcd);
int clear(lptbus_lcd *lcd);
int home(lptbus_lcd *lcd);
int set_cursor(lptbus_lcd *lcd, int row, int column);
int write(lptbus_lcd *lcd, const char *bytes, int length);
int write_at(lptbus_lcd *lcd, int row, int column, const char *bytes, int length);
int display_control(lptbus_lcd *lcd, int bit, bool on);
int scroll(lptbus_lcd *lcd, bool right);
int entry(lptbus_lcd *lcd, bool left_to_right);
int backlight(lptbus_lcd *lcd, bool on);
int define_character(lptbus_lcd *lcd, int index, const unsigned char *rows);
int read(lptbus_lcd *lcd, int row, int column, char *buffer, int count);
int address_counter(lptbus_lcd *lcd);

}  // namespace lptbus::lcd::driver
