/*
 * Sets the port, expander and classic display globals to fixed start values, then closes any open
 * port.
 */
#include "library_reset.h"

#include <cstring>

#include "lcd/link.h"
#include "lptbus.h"
#include "lcd/pins.h"
#include "port/port_state.h"

namespace lptbus::fuzz {

void reset_library()
{
    port::port_base = 0;
    port::port_data = 0;
    port::port_saved_control = 0;
    port::port_delay = 0;
    lcd::lcd_address = 0;
    lcd::lcd_pcf_address = lcd::kDisplayExpander;
    lcd_BACKLIGHT = 0;
    lcd_ADRESS = 0;
    std::memset(lcd_STRING, 0, sizeof lcd_STRING);
    // Restores the port services an open replaced; with no port open it does nothing.
    lptbus_close_port();
}

}  // namespace lptbus::fuzz
