#include "display/classic_display.h"

#include "base/errors.h"
#include "display/actions.h"
#include "display/layout.h"
#include "lptbus.h"
#include "session/session.h"

namespace lptbus::tool {

namespace {

constexpr int kBusyAddress = -1;  // lcd_get_adress: the display stayed busy

}  // namespace

void ClassicDisplay::init()
{
    initialise_display(session());
}

void ClassicDisplay::clear()
{
    require_display(session());
    send_instruction(kClearDisplay, "clear display");
}

void ClassicDisplay::backlight(bool on)
{
    session().open_port();
    if (lcd_backlight(on ? 1 : 0) == 0) {
        // The write does not say which byte went unanswered; a read does.
        require_display(session());
        throw no_answer("the display's expander at sub-address 0 answers its address but did not acknowledge "
                        "the backlight switch: check that it is a PCF8574");
    }
}

void ClassicDisplay::instruction(int byte)
{
    require_display(session());
    send_instruction(byte, "the instruction");
}

void ClassicDisplay::write_text(std::string_view bytes, std::optional<int> row, std::optional<int> column)
{
    tool::write_text(session(), bytes, row, column);
}

std::string ClassicDisplay::read_text(int address, int count)
{
    return tool::read_text(session(), address, count);
}

int ClassicDisplay::address_counter()
{
    require_display(session());
    const int counter = lcd_get_adress();
    if (counter == kBusyAddress) throw_display_fault("cannot read the address counter");
    return counter;
}

}  // namespace lptbus::tool
