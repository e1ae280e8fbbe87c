// Opening the default bus's real port, the ways lptbus.h describes.
#include <mutex>

#include "bus/instance.h"
#include "bus/last_open.h"
#include "lptbus.h"
#include "platform/port_opening.h"

using lptbus::bus::default_bus;
namespace platform = lptbus::platform;

namespace {

// The default bus's opening after an open: its message is the last open's.
int opened(int result)
{
    lptbus::bus::remember_open(default_bus.opening.error.text);
    return result;
}

int open_way(const platform::Way &way, const char *call, int base, const char *name)
{
    const std::lock_guard hold(default_bus.lock);
    return opened(platform::open_way(default_bus.opening, default_bus.master.port.services, way, call, base, name));
}

}  // namespace

extern "C" {

LPTBUS_API void lptbus_close_port(void)
{
    const std::lock_guard hold(default_bus.lock);
    platform::close(default_bus.opening, default_bus.master.port.services);
}

LPTBUS_API int lptbus_open_ppdev(int base, const char *device)
{
    return open_way(platform::kPpdevWay, "lptbus_open_ppdev", base, device);
}

LPTBUS_API int lptbus_open_direct(int base)
{
    return open_way(platform::kDirectWay, "lptbus_open_direct", base, nullptr);
}

LPTBUS_API int lptbus_open_port(int base)
{
    const std::lock_guard hold(default_bus.lock);
    return opened(platform::open_any(default_bus.opening, default_bus.master.port.services, "lptbus_open_port", base));
}

LPTBUS_API int lptbus_open_driver_dll(int base, const char *name)
{
    return open_way(platform::kDriverDllWay, "lptbus_open_driver_dll", base, name);
}

LPTBUS_API const char *lptbus_port_error(void)
{
    return lptbus::bus::last_open_message();
}

LPTBUS_API const char *lptbus_port_name(void)
{
    const std::lock_guard hold(default_bus.lock);
    return platform::describe(default_bus.opening);
}

}  // extern "C"
