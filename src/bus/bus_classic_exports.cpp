// The classic display functions on any bus, with that bus's own backlight
// flag, address and text; the lcd_ functions are these on the default bus.
#include "bus/held.h"
#include "lcd/display.h"
#include "lptbus.h"

using lptbus::bus::Held;
using lptbus::lcd::Link;

namespace {

// Runs a classic operation on the bus's link: its result, or
// LPTBUS_ERROR_NOT_OPEN when the handle names no open bus.
template <typename Operation>
int on_bus(lptbus_bus bus, Operation operation)
{
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    Link link(held->master, held->display);
    return operation(link);
}

}  // namespace

extern "C" {

LPTBUS_API int lptbus_bus_classic_init(lptbus_bus bus)
{
    return on_bus(bus, [](Link &link) {
        lptbus::lcd::initialise(link);
        return LPTBUS_OK;
    });
}

LPTBUS_API int lptbus_bus_classic_instr(lptbus_bus bus, int instruction)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::write_instruction(link, instruction); });
}

LPTBUS_API int lptbus_bus_classic_wchar(lptbus_bus bus, int character)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::write_character(link, character); });
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int lptbus_bus_classic_rchar(lptbus_bus bus, int *character, int address)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::read_character(link, character, address); });
}

LPTBUS_API int lptbus_bus_classic_write_str(lptbus_bus bus, const char *text)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::write_text(link, text); });
}

LPTBUS_API int lptbus_bus_classic_read_str(lptbus_bus bus, int count, int address, char *destination)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::read_text(link, count, address, destination); });
}

LPTBUS_API int lptbus_bus_classic_backlight(lptbus_bus bus, int on)
{
    return on_bus(bus, [=](Link &link) { return lptbus::lcd::switch_backlight(link, on); });
}

LPTBUS_API int lptbus_bus_classic_get_adress(lptbus_bus bus)
{
    return on_bus(bus, [](Link &link) { return lptbus::lcd::address_counter(link); });
}

}  // extern "C"
