#include "display/streamed_display.h"

#include "base/errors.h"
#include "base/numbers.h"
#include "display/driver_actions.h"
#include "display/text.h"
#include "lptbus.h"
#include "options/lcd_choice.h"

namespace lptbus::tool {

void StreamedDisplay::init()
{
    with_driver_taken(session(), "the display did not initialise", lptbus_lcd_init);
}

void StreamedDisplay::clear()
{
    with_driver_taken(session(), "the display did not take clear display", lptbus_lcd_clear);
}

void StreamedDisplay::backlight(bool on)
{
    with_driver(session(), "cannot switch the backlight",
                [on](lptbus_lcd* lcd) { return lptbus_lcd_backlight(lcd, on ? 1 : 0); });
}

void StreamedDisplay::instruction(int /*byte*/)
{
    throw setup_error("lcd cmd sends through the classic display functions: it needs --lcd " +
                      std::string(kDefaultLcd));
}

void StreamedDisplay::write_text(std::string_view bytes, std::optional<int> row, std::optional<int> column)
{
    driver_write_text(session(), bytes, row, column);
    confirm_ready(session(), "cannot write \"" + encode_escapes(bytes) + "\"");
}

std::string StreamedDisplay::read_text(int address, int count)
{
    std::string text = driver_read_text(session(), address, count);
    // A display that stays busy answers every read with its status.
    confirm_ready(session(), "cannot read the display at " + hex_byte(address));
    return text;
}

int StreamedDisplay::address_counter()
{
    int counter = 0;
    with_driver(session(), "cannot read the address counter", [&counter](lptbus_lcd* lcd) {
        counter = lptbus_lcd_address(lcd);
        return counter < 0 ? counter : LPTBUS_OK;
    });
    return counter;
}

}  // namespace lptbus::tool
