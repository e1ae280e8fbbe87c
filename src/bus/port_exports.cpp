// The port layer's exported functions, on the default bus. Those that
// address the adapter do nothing and return 0 while no port is open.
#include <algorithm>
#include <mutex>
#include <span>

#include "bus/instance.h"
#include "lptbus.h"
#include "port/data_lines.h"
#include "port/open_port.h"
#include "port/probe.h"
#include "port/selection.h"

using lptbus::bus::default_bus;
using namespace lptbus::port;

namespace {

Port &default_port()
{
    return default_bus.master.port;
}

}  // namespace

extern "C" {

LPTBUS_API int wait_port(void)
{
    const std::lock_guard hold(default_bus.lock);
    if (const auto port = open_port(default_port())) port->delay();
    return 0;
}

LPTBUS_API void set_port_delay(int count)
{
    const std::lock_guard hold(default_bus.lock);
    default_port().delay = count;
}

LPTBUS_API int inp32(int address)
{
    const std::lock_guard hold(default_bus.lock);
    return default_port().services.port_read(address);
}

LPTBUS_API void out32(int address, int value)
{
    const std::lock_guard hold(default_bus.lock);
    default_port().services.port_write(address, value);
}

LPTBUS_API int get_status(int)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    return port ? port->read_status() : 0;
}

// Adds, not ORs: 2 writes 0x04 and 254 writes 0x00.
LPTBUS_API int set_strobe(int value)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    if (!port) return 0;
    port->write_control(static_cast<int>(static_cast<unsigned>(value) + kStrobeOffset) & kByteMask);
    return value;
}

LPTBUS_API int io_enable(void)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    if (!port) return 0;
    port->write_control(kControlEnabled);
    return 1;
}

LPTBUS_API int io_disable(void)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    if (!port) return 0;
    port->write_control(kControlIdle);
    return 1;
}

LPTBUS_API void byte_out(int value)
{
    const std::lock_guard hold(default_bus.lock);
    if (const auto port = open_port(default_port())) write_data_lines(*port, value & kByteMask);
}

LPTBUS_API int byte_in(int)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    return port ? read_data_lines(*port) : 0;
}

LPTBUS_API int init_iic(int selector)
{
    const std::lock_guard hold(default_bus.lock);
    return open(default_port(), selector);
}

LPTBUS_API int iic_ok(void)
{
    const std::lock_guard hold(default_bus.lock);
    const auto port = open_port(default_port());
    return port ? probe(default_port(), *port) : 0;
}

LPTBUS_API int deinit_iic(void)
{
    const std::lock_guard hold(default_bus.lock);
    if (const auto port = open_port(default_port())) restore_control(default_port(), *port);
    return 0;
}

LPTBUS_API int lptbus_probe_ports(int selector, lptbus_port_report *reports, int capacity)
{
    const std::span<const int> ports = candidates(selector);
    const int count = static_cast<int>(ports.size());
    if (reports == nullptr) return count;
    const std::lock_guard hold(default_bus.lock);
    const int reported = std::clamp(capacity, 0, count);
    for (int i = 0; i < reported; ++i) {
        reports[i] = report(default_port(), ports[static_cast<std::size_t>(i)]);
    }
    return count;
}

}  // extern "C"
