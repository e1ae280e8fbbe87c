// What a host asks of the default bus's platform: the services it runs on,
// its clock; and the library's version.
#include <mutex>

#include "bus/instance.h"
#include "lptbus.h"

using lptbus::bus::default_bus;

extern "C" {

LPTBUS_API void lptbus_set_platform(const lptbus_platform *platform)
{
    const std::lock_guard hold(default_bus.lock);
    lptbus::platform::install(default_bus.master.port.services, platform);
}

LPTBUS_API void lptbus_get_platform(lptbus_platform *platform)
{
    const std::lock_guard hold(default_bus.lock);
    if (platform != nullptr) *platform = default_bus.master.port.services.platform;
}

LPTBUS_API void lptbus_set_clock(unsigned long long (*now_ns)(void *context), void *context)
{
    const std::lock_guard hold(default_bus.lock);
    lptbus::platform::install_clock(default_bus.master.port.services, now_ns, context);
}

LPTBUS_API void lptbus_get_clock(unsigned long long (**now_ns)(void *context), void **context)
{
    const std::lock_guard hold(default_bus.lock);
    const lptbus::platform::Clock &clock = default_bus.master.port.services.clock;
    if (now_ns != nullptr) *now_ns = clock.now_ns;
    if (context != nullptr) *context = clock.context;
}

LPTBUS_API int lptbus_version(void)
{
    return LPTBUS_VERSION_NUMBER;
}

}  // extern "C"
