// What a host asks of the library as a whole: the platform services it runs
// on, and its version.
#include "lptbus.h"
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

LPTBUS_API int lptbus_version(void)
{
    return LPTBUS_VERSION_NUMBER;
}

}  // extern "C"
