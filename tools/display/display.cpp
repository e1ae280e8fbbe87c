#include "display/display.h"

#include "display/actions.h"
#include "display/classic_display.h"
#include "display/driver_actions.h"
#include "display/streamed_display.h"
#include "display/text.h"
#include "lptbus.h"
#include "session/session.h"

namespace lptbus::tool {

namespace {

const char* switch_word(bool on)
{
    return on ? "on" : "off";
}

}  // namespace

void Display::stream_text(std::string_view bytes, std::optional<int> row, std::optional<int> column)
{
    driver_write_text(session_, bytes, row, column);
    // The stream itself never asks the display: a display that stays busy
    // has taken none of it, which only its busy flag tells.
    confirm_ready(session_, "cannot write \"" + encode_escapes(bytes) + "\"");
}

void Display::cursor(bool on)
{
    with_driver_when_ready(session_, std::string("the display did not take cursor ") + switch_word(on),
                [on](lptbus_lcd* lcd) { return lptbus_lcd_cursor(lcd, on ? 1 : 0); });
}

void Display::blink(bool on)
{
    with_driver_when_ready(session_, std::string("the display did not take blink ") + switch_word(on),
                [on](lptbus_lcd* lcd) { return lptbus_lcd_blink(lcd, on ? 1 : 0); });
}

void Display::scroll(bool right)
{
    with_driver_when_ready(session_, std::string("the display did not take scroll ") + (right ? "right" : "left"),
                [right](lptbus_lcd* lcd) { return lptbus_lcd_scroll(lcd, right ? 1 : 0); });
}

void Display::home()
{
    with_driver_taken(session_, "the display did not take return home", lptbus_lcd_home);
}

void Display::show_text(bool on)
{
    with_driver_when_ready(session_, std::string("the display did not take display ") + switch_word(on),
                [on](lptbus_lcd* lcd) { return lptbus_lcd_display(lcd, on ? 1 : 0); });
}

void Display::direction(bool left_to_right)
{
    with_driver_when_ready(session_, std::string("the display did not take direction ") + (left_to_right ? "ltr" : "rtl"),
                [left_to_right](lptbus_lcd* lcd) { return lptbus_lcd_entry(lcd, left_to_right ? 1 : 0); });
}

void Display::autoscroll(bool on)
{
    with_driver_when_ready(session_, std::string("the display did not take autoscroll ") + switch_word(on),
                [on](lptbus_lcd* lcd) { return lptbus_lcd_autoscroll(lcd, on ? 1 : 0); });
}

void Display::cursor_to(int row, int column)
{
    check_position(session_.geometry(), row, column);
    with_driver_when_ready(session_, "cannot move the cursor to row " + std::to_string(row) + ", column " + std::to_string(column),
                [row, column](lptbus_lcd* lcd) { return lptbus_lcd_set_cursor(lcd, row, column); });
}

void Display::define_character(int index, std::span<const unsigned char, lcd::kCgramRowsPerCharacter> rows)
{
    with_driver(session_, "cannot define character " + std::to_string(index),
                [&](lptbus_lcd* lcd) { return lptbus_lcd_define_char(lcd, index, rows.data()); });
}

std::unique_ptr<Display> make_display(Session& session)
{
    if (session.lcd().classic()) return std::make_unique<ClassicDisplay>(session);
    return std::make_unique<StreamedDisplay>(session);
}

}  // namespace lptbus::tool
