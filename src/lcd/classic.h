// What the classic lcd_ functions remember of the display on one bus. On the
// default bus the flag, the address and the text are the exported
// lcd_BACKLIGHT, lcd_ADRESS and lcd_STRING, which a host may read and write.
#pragma once

#include "lcd/pins.h"

namespace lptbus::lcd {

// lcd_STRING's size: 31 characters and the terminator.
inline constexpr int kClassicTextSize = 32;

struct Classic {
    int address_counter = 0;          // as the last busy poll that found the display ready read it
    int expander = kDisplayExpander;  // sub-address of the display's expander; always 0
    int *backlight;                   // the backlight flag, 0 = off
    int *adress;                      // set to 0 by lcd_init, otherwise the host's
    char *text;                       // kClassicTextSize bytes: the last lcd_read_str
};

// Storage for a bus's own flag, address and text, where they are not the
// exported ones.
struct ClassicData {
    int backlight = 0;
    int adress = 0;
    char text[kClassicTextSize] = {};
};

}  // namespace lptbus::lcd
