#include "platform/platform.h"

#include <mutex>

#include "platform/bench_environment.h"
#include "platform/builtin_services.h"
#include "platform/clock.h"

namespace lptbus::platform {
namespace {

constexpr lptbus_platform kBuiltin = {nullptr, builtin_port_read, builtin_port_write,
                                      builtin_sleep_ms, builtin_console_write};

// Until the first call the default services are stand-ins: the first one
// settles what the defaults are (the machine's, or the bench the process was
// started on) and passes the call on.
int first_port_read(void *, int address);
void first_port_write(void *, int address, int value);
void first_sleep_ms(void *, int milliseconds);
void first_console_write(void *, const char *text);

constexpr lptbus_platform kFirstUse = {nullptr, first_port_read, first_port_write, first_sleep_ms,
                                       first_console_write};

constinit lptbus_platform defaults = kFirstUse;
constinit bool on_bench = false;

bool is_first_use(const lptbus_platform &services)
{
    return services.port_read == first_port_read && services.port_write == first_port_write &&
           services.sleep_ms == first_sleep_ms && services.console_write == first_console_write;
}

int first_port_read(void *, int address)
{
    settle_defaults();
    return defaults.port_read(defaults.context, address);
}

void first_port_write(void *, int address, int value)
{
    settle_defaults();
    defaults.port_write(defaults.context, address, value);
}

void first_sleep_ms(void *, int milliseconds)
{
    settle_defaults();
    defaults.sleep_ms(defaults.context, milliseconds);
}

void first_console_write(void *, const char *text)
{
    settle_defaults();
    defaults.console_write(defaults.context, text);
}

}  // namespace

// Constant-initialised: loading the library runs none of its code.
constinit lptbus_platform active = kFirstUse;

void settle_defaults()
{
    static std::once_flag once;
    std::call_once(once, [] {
        lptbus_platform found = kBuiltin;
        Clock bench_clock{};
        on_bench = bench_from_environment(found, bench_clock);
        defaults = found;
        set_default_clock(bench_clock);
        // Nobody installed anything yet: the stand-ins step aside.
        if (is_first_use(active)) active = defaults;
    });
}

bool on_environment_bench()
{
    settle_defaults();
    return on_bench;
}

void install(const lptbus_platform *host)
{
    if (host == nullptr) {
        active = defaults;
        return;
    }
    active = *host;
    // A missing member is the default one; the stand-in passes the call on
    // with the defaults' own context, not the host's.
    if (active.port_read == nullptr) active.port_read = is_first_use(defaults) ? first_port_read : defaults.port_read;
    if (active.port_write == nullptr) {
        active.port_write = is_first_use(defaults) ? first_port_write : defaults.port_write;
    }
    if (active.sleep_ms == nullptr) active.sleep_ms = is_first_use(defaults) ? first_sleep_ms : defaults.sleep_ms;
    if (active.console_write == nullptr) {
        active.console_write = is_first_use(defaults) ? first_console_write : defaults.console_write;
    }
}

}  // namespace lptbus::platform
