// What a host asks of the library as a whole: the platform services it runs
// on, its clock, and its version.
#include "lptbus.h"
#include "platform/clock.h"
#include "platform/platform.h"

extern "C" {

LPTBUS_API void lptbus_set_platform(const lptbus_platform *platform)
{
    lptbus::platform::install(platform);
}

LPTBUS_API void lptbus_get_platform(lptbus_platform *platform)
{
    if (platform != nullptr) *platform = lptbus::platform::installed();
}

LPTBUS_API void lptbus_set_clock(unsigned long long (*now_ns)(void *context), void *context)
{
    lptbus::platform::install_clock(now_ns, context);
}

LPTBUS_API void lptbus_get_clock(unsigned long long (**now_ns)(void *context), void **context)
{
    if (now_ns != nullptr) *now_ns = lptbus::platform::clock.now_ns;
    if (context != nullptr) *context = lptbus::platform::clock.context;
}

LPTBUS_API int lptbus_version(void)
{
    return LPTBUS_VERSION_NUMBER;
}

}  // extern "C"
