#include "port/probe.h"

#include "port/selection.h"

namespace lptbus::port {
namespace {

// Loop-back settle time: two delays after each change of SELECT IN.
void settle(const Registers &port)
{
    port.delay();
    port.delay();
}

bool loopback_follows(const Registers &port, int control)
{
    port.write_control(control);
    settle(port);
    const bool set = port.status_has(kStatusLoopback);
    return set == ((control & kControlSelectIn) != 0);
}

// Both drivers off; the copy follows when this is the open port.
void release_lines(Port &bus, const Registers &port)
{
    port.write_data(kDataReleased);
    if (port.base() == bus.base) bus.data = kDataReleased;
}

}  // namespace

int probe(Port &bus, const Registers &port)
{
    int first_status = 0;

    port.write_control(kControlIdle);
    const int status = port.read_status();
    const bool sda_released = !port.status_has(kStatusSdaLow);
    if (sda_released && status != 0 && loopback_follows(port, kControlLoopbackSet) &&
        loopback_follows(port, kControlIdle)) {
        first_status = status;
    }

    // Whatever the outcome, leave both bus lines released.
    release_lines(bus, port);
    return first_status;
}

int open(Port &bus, int selector)
{
    int found = 0;
    if (selector != kSelectorSearch) {
        bus.base = named_port(selector).address;
        bus.saved_control = Registers(bus).read_control();
    }
    for (const int candidate : candidates(selector)) {
        bus.base = candidate;
        if (probe(bus, Registers(bus)) != 0) {
            found = candidate;
            break;
        }
    }
    bus.base = found;
    return found;
}

void restore_control(const Port &bus, const Registers &port)
{
    port.write_control(bus.saved_control & kByteMask);
}

lptbus_port_report report(Port &bus, int base)
{
    const Registers port(bus, base);
    release_lines(bus, port);
    port.write_control(kControlIdle);
    const int status = port.read_status();
    lptbus_port_report seen{};
    seen.address = base;
    seen.status = status;
    seen.sda_low = (status & kStatusSdaLow) != 0 ? 1 : 0;
    seen.scl_low = (status & kStatusSclLow) != 0 ? 1 : 0;
    seen.loopback_set = loopback_follows(port, kControlLoopbackSet) ? 1 : 0;
    seen.loopback_clear = loopback_follows(port, kControlIdle) ? 1 : 0;
    return seen;
}

}  // namespace lptbus::port
