// The default bus, made at load time without running any code of the
// library, and its parts under the names the classic interface gives them.
#include "bus/instance.h"
#include "i2c/bus.h"
#include "lcd/link.h"
#include "lptbus.h"

namespace lptbus::bus {

namespace {

// Where a bus keeps its services, for their stand-ins to find them.
constexpr platform::Services *services_of(Instance &bus)
{
    return &bus.master.port.services;
}

}  // namespace

constinit Instance default_bus = {
    .master = {.port = {.services = platform::first_use(services_of(default_bus))}},
    .display = {.backlight = &lcd_BACKLIGHT, .adress = &lcd_ADRESS, .text = lcd_STRING},
    .opening = {},
    .own = {},
    .lock = {},
};

std::shared_ptr<Instance> make_instance()
{
    auto bus = std::make_shared<Instance>();
    bus->master.port.services = platform::first_use(&bus->master.port.services);
    bus->display.backlight = &bus->own.backlight;
    bus->display.adress = &bus->own.adress;
    bus->display.text = bus->own.text;
    return bus;
}

}  // namespace lptbus::bus

namespace lptbus::port {

constinit int &port_base = bus::default_bus.master.port.base;
constinit int &port_data = bus::default_bus.master.port.data;
constinit int &port_saved_control = bus::default_bus.master.port.saved_control;
constinit int &port_delay = bus::default_bus.master.port.delay;

}  // namespace lptbus::port

namespace lptbus::i2c {

Result start()
{
    return start(bus::default_bus.master);
}

Result stop()
{
    return stop(bus::default_bus.master);
}

Result send_byte(int byte)
{
    return send_byte(bus::default_bus.master, byte);
}

Received read_byte(bool acknowledge)
{
    return read_byte(bus::default_bus.master, acknowledge);
}

}  // namespace lptbus::i2c

namespace lptbus::lcd {

constinit int &lcd_address = bus::default_bus.display.address_counter;
constinit int &lcd_pcf_address = bus::default_bus.display.expander;

int lcd_send_nibble(int register_select, int nibble)
{
    Link link(bus::default_bus.master, bus::default_bus.display);
    return link.send_nibble(register_select, nibble);
}

int lcd_receive_nibble(int register_select)
{
    Link link(bus::default_bus.master, bus::default_bus.display);
    return link.receive_nibble(register_select);
}

int lcd_busy()
{
    Link link(bus::default_bus.master, bus::default_bus.display);
    return link.busy();
}

}  // namespace lptbus::lcd
