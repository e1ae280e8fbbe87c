#include "platform/platform.h"

#include "lptbus.h"
#include "platform/builtin_services.h"

namespace lptbus::platform {
namespace {

constexpr int kAddressMask = 0xFFFF;
constexpr int kByteMask = 0xFF;

constexpr lptbus_platform kBuiltin = {nullptr, builtin_port_read, builtin_port_write,
                                      builtin_sleep_ms, builtin_console_write};

// Constant-initialised: loading the library runs none of its code.
constinit lptbus_platform active = kBuiltin;

}  // namespace

int port_read(int address)
{
    return active.port_read(active.context, address & kAddressMask) & kByteMask;
}

void port_write(int address, int value)
{
    active.port_write(active.context, address & kAddressMask, value & kByteMask);
}

void sleep_ms(int milliseconds)
{
    active.sleep_ms(active.context, milliseconds);
}

void console_write(const char *text)
{
    active.console_write(active.context, text);
}

const lptbus_platform &installed()
{
    return active;
}

void install(const lptbus_platform *services)
{
    if (services == nullptr) {
        active = kBuiltin;
        return;
    }
    active = *services;
    if (active.port_read == nullptr) active.port_read = kBuiltin.port_read;
    if (active.port_write == nullptr) active.port_write = kBuiltin.port_write;
    if (active.sleep_ms == nullptr) active.sleep_ms = kBuiltin.sleep_ms;
    if (active.console_write == nullptr) active.console_write = kBuiltin.console_write;
}

}  // namespace lptbus::platform

extern "C" LPTBUS_API void lptbus_set_platform(const lptbus_platform *platform)
{
    lptbus::platform::install(platform);
}

extern "C" LPTBUS_API void lptbus_get_platform(lptbus_platform *platform)
{
    if (platform != nullptr) *platform = lptbus::platform::installed();
}
