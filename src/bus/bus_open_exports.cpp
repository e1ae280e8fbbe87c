// Buses of the host's own: opening one on a port or on services of the
// host's, closing it, and its settings.
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "bus/held.h"
#include "bus/last_open.h"
#include "lptbus.h"
#include "platform/port_opening.h"
#include "platform/spp.h"
#include "port/open_port.h"
#include "port/probe.h"
#include "port/selection.h"

namespace platform = lptbus::platform;
using lptbus::bus::Held;
using lptbus::bus::Instance;

namespace {

// Why this thread's last open failed.
thread_local platform::PortError open_error{};

// init_iic's selector for a port address; 0 searches.
int selector_of(int base)
{
    // The first named port whose address equals base gives the selector; a base with no entry
    // falls through to kSelectorSearch.
    for (const lptbus::port::NamedPort &named : lptbus::port::kNamedPorts) {
        if (named.address == base) return named.selector;
    }
    return lptbus::port::kSelectorSearch;
}

// Each failure ends here: the reason goes to this thread's open_error and to remember_open, and
// the caller's slot, when there is one, is set to the default bus's handle.
int refuse(int code, const platform::PortError &why, lptbus_bus *bus)
{
    open_error = why;
    lptbus::bus::remember_open(why.text);
    if (bus != nullptr) *bus = LPTBUS_DEFAULT_BUS;
    return code;
}

// The port is open on `instance`: finds the adapter on it, and on success
// hands the bus out.
int find_adapter(std::shared_ptr<Instance> instance, const char *call, int base, lptbus_bus *bus)
{
    // The reference is taken before instance is moved into add at the end, which leaves instance
    // empty.
    Instance &opened = *instance;
    // A result of 0 from port::open means no adapter answered; the message names the ports that go
    // with this base.
    if (lptbus::port::open(opened.master.port, selector_of(base)) == 0) {
        char ports[platform::kPortNameCapacity];
        platform::describe_ports(base, ports, sizeof ports);
        platform::PortError why{};
        platform::port_failure(why, LPTBUS_ERROR_NO_DEVICE, "%s: no I2C adapter answered at %s", call, ports);
        // The platform opening is closed before refusing; the instance was never added, so it goes
        // when its last shared pointer does.
        platform::close(opened.opening, opened.master.port.services);
        return refuse(LPTBUS_ERROR_NO_DEVICE, why, bus);
    }
    // Success clears both this thread's open error and the remembered text.
    open_error.text[0] = '\0';
    lptbus::bus::remember_open("");
    *bus = lptbus::bus::add(std::move(instance));
    return LPTBUS_OK;
}

// Opens the port with `open_port` on a new bus, then finds the adapter.
template <typename OpenPort>
int open_bus(const char *call, int base, lptbus_bus *bus, OpenPort open_port)
{
    // A NULL slot is refused before any bus is made or port opened.
    if (bus == nullptr) {
        platform::PortError why{};
        platform::port_failure(why, LPTBUS_ERROR_ARGUMENT, "%s: no place for the bus (NULL)", call);
        return refuse(LPTBUS_ERROR_ARGUMENT, why, bus);
    }
    std::shared_ptr<Instance> instance = lptbus::bus::make_instance();
    // Services start with no host table; lptbus_bus_open_platform's open_port installs the host's
    // afterwards.
    platform::install(instance->master.port.services, nullptr);
    if (const int result = open_port(*instance); result != LPTBUS_OK) {
        // open_port wrote its reason into the instance's opening, which refuse copies before the
        // instance is dropped.
        return refuse(result, instance->opening.error, bus);
    }
    return find_adapter(std::move(instance), call, base, bus);
}

int open_way(const platform::Way &way, const char *call, int base, const char *name, lptbus_bus *bus)
{
    return open_bus(call, base, bus, [&](Instance &instance) {
        return platform::open_way(instance.opening, instance.master.port.services, way, call, base, name);
    });
}

}  // namespace

extern "C" {

LPTBUS_API int lptbus_bus_open_port(int base, lptbus_bus *bus)
{
    constexpr const char *kCall = "lptbus_bus_open_port";
    return open_bus(kCall, base, bus, [&](Instance &instance) {
        // platform::open_any opens the port at base with no way or device name chosen by the
        // caller.
        return platform::open_any(instance.opening, instance.master.port.services, kCall, base);
    });
}

LPTBUS_API int lptbus_bus_open_ppdev(int base, const char *device, lptbus_bus *bus)
{
    return open_way(platform::kPpdevWay, "lptbus_bus_open_ppdev", base, device, bus);
}

LPTBUS_API int lptbus_bus_open_direct(int base, lptbus_bus *bus)
{
    return open_way(platform::kDirectWay, "lptbus_bus_open_direct", base, nullptr, bus);
}

LPTBUS_API int lptbus_bus_open_driver_dll(int base, const char *name, lptbus_bus *bus)
{
    return open_way(platform::kDriverDllWay, "lptbus_bus_open_driver_dll", base, name, bus);
}

LPTBUS_API int lptbus_bus_open_platform(const lptbus_platform *services, unsigned long long (*now_ns)(void *context),
                                        void *clock_context, int base, lptbus_bus *bus)
{
    constexpr const char *kCall = "lptbus_bus_open_platform";
    return open_bus(kCall, base, bus, [&](Instance &instance) {
        // Base 0 is let through; any other must be a standard parallel port address, and the
        // message lists the ports describe_ports gives for 0.
        if (base != 0 && !lptbus::spp::is_standard_port(base)) {
            char ports[platform::kPortNameCapacity];
            platform::describe_ports(0, ports, sizeof ports);
            return platform::port_failure(instance.opening.error, LPTBUS_ERROR_ARGUMENT,
                                          "%s: 0x%X is not a parallel port address: use %s, or 0", kCall,
                                          static_cast<unsigned>(base), ports);
        }
        // The host's services and clock are installed only after the base passes; find_adapter
        // then probes through them.
        platform::install(instance.master.port.services, services);
        platform::install_clock(instance.master.port.services, now_ns, clock_context);
        return LPTBUS_OK;
    });
}

LPTBUS_API const char *lptbus_bus_open_error(void)
{
    // The text belongs to the calling thread, so opens on other threads do not change it; it is
    // empty after this thread's last open succeeded.
    return open_error.text;
}

LPTBUS_API int lptbus_bus_close(lptbus_bus bus)
{
    if (bus == LPTBUS_DEFAULT_BUS) return LPTBUS_ERROR_NOT_OPEN;
    // The handle is taken out first, so calls that look it up from now on find nothing.
    const std::shared_ptr<Instance> closing = lptbus::bus::take(bus);
    if (!closing) return LPTBUS_ERROR_NOT_OPEN;
    // A call that holds the bus ends first; those that wait for it find it
    // closed.
    const std::lock_guard hold(closing->lock);
    // With the lock held, the control register is restored and the platform opening closed; base 0
    // and closed mark the bus shut for any Held that found it before take and is waiting for the
    // lock.
    lptbus::port::Port &port = closing->master.port;
    lptbus::port::restore_control(port, lptbus::port::Registers(port));
    platform::close(closing->opening, port.services);
    port.base = 0;
    closing->closed = true;
    return LPTBUS_OK;
}

LPTBUS_API int lptbus_bus_set_delay(lptbus_bus bus, int count)
{
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    held->master.port.delay = count;
    return LPTBUS_OK;
}

LPTBUS_API int lptbus_bus_set_clock_stretching(lptbus_bus bus, int honoured)
{
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    held->master.scl_read_back = honoured != 0;
    return LPTBUS_OK;
}

LPTBUS_API int lptbus_bus_clock_stretching(lptbus_bus bus)
{
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    return held->master.scl_read_back ? 1 : 0;
}

LPTBUS_API int lptbus_bus_port(lptbus_bus bus)
{
    const Held held(bus);
    // A bus that is found but whose port is not open also counts as not open.
    if (!held || !held->master.port.is_open()) return LPTBUS_ERROR_NOT_OPEN;
    return held->master.port.base;
}

LPTBUS_API int lptbus_bus_port_name(lptbus_bus bus, char *text, int size)
{
    // Arguments are checked before the bus is taken; text is emptied before the open check, so
    // past this point the caller always gets a terminated string.
    if (text == nullptr || size < 1) return LPTBUS_ERROR_ARGUMENT;
    const Held held(bus);
    text[0] = '\0';
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    // snprintf cuts the description to size minus one characters and terminates it.
    std::snprintf(text, static_cast<std::size_t>(size), "%s", platform::describe(held->opening));
    return LPTBUS_OK;
}

}  // extern "C"
