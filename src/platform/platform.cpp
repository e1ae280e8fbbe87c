#include "platform/platform.h"

#include "platform/builtin_services.h"

namespace lptbus::platform {
namespace {

constexpr lptbus_platform kBuiltin = {nullptr, builtin_port_read, builtin_port_write,
                                      builtin_sleep_ms, builtin_console_write};

}  // namespace

// Constant-initialised: loading the library runs none of its code.
constinit lptbus_platform active = kBuiltin;

void install(const lptbus_platform *host)
{
    if (host == nullptr) {
        active = kBuiltin;
        return;
    }
    active = *host;
    if (active.port_read == nullptr) active.port_read = kBuiltin.port_read;
    if (active.port_write == nullptr) active.port_write = kBuiltin.port_write;
    if (active.sleep_ms == nullptr) active.sleep_ms = kBuiltin.sleep_ms;
    if (active.console_write == nullptr) active.console_write = kBuiltin.console_write;
}

}  // namespace lptbus::platform
