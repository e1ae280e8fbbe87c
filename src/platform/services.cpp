#include "platform/services.h"

#include <atomic>
#include <mutex>

#include "platform/bench_environment.h"
#include "platform/builtin_services.h"

namespace lptbus::platform {
namespace {

constexpr lptbus_platform kBuiltin = {nullptr, builtin_port_read, builtin_port_write, builtin_sleep_ms,
                                      builtin_console_write};

// The process's defaults, once settled.
struct Settled {
    Services services;
    bool on_bench;
};

constinit Settled settled_defaults = {};
constinit std::atomic<bool> defaults_settled = false;

const Settled &settle()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Services found = {kBuiltin, {steady_now_ns, nullptr}};
        Clock bench_clock{};
        settled_defaults.on_bench = bench_from_environment(found.platform, bench_clock);
        if (bench_clock.now_ns != nullptr) found.clock = bench_clock;
        settled_defaults.services = found;
        defaults_settled.store(true, std::memory_order_release);
    });
    return settled_defaults;
}

bool is_first_use(const lptbus_platform &platform)
{
    return platform.port_read == first_port_read && platform.port_write == first_port_write &&
           platform.sleep_ms == first_sleep_ms && platform.console_write == first_console_write;
}

// The bus a stand-in serves takes the defaults in the stand-ins' place.
const Services &adopt_defaults(void *self)
{
    Services &services = *static_cast<Services *>(self);
    const Services &found = settle().services;
    if (is_first_use(services.platform)) services.platform = found.platform;
    if (services.clock.now_ns == first_now_ns) services.clock = found.clock;
    return services;
}

template <typename Member>
Member or_default(Member host, Member stand_in, Member fallback)
{
    return host == nullptr || host == stand_in ? fallback : host;
}

}  // namespace

int first_port_read(void *self, int address)
{
    const Services &services = adopt_defaults(self);
    return services.platform.port_read(services.platform.context, address);
}

void first_port_write(void *self, int address, int value)
{
    const Services &services = adopt_defaults(self);
    services.platform.port_write(services.platform.context, address, value);
}

void first_sleep_ms(void *self, int milliseconds)
{
    const Services &services = adopt_defaults(self);
    services.platform.sleep_ms(services.platform.context, milliseconds);
}

void first_console_write(void *self, const char *text)
{
    const Services &services = adopt_defaults(self);
    services.platform.console_write(services.platform.context, text);
}

unsigned long long first_now_ns(void *self)
{
    const Services &services = adopt_defaults(self);
    return services.clock.now_ns(services.clock.context);
}

void install(Services &services, const lptbus_platform *host)
{
    // Nothing, or the stand-ins a host read back before anything was
    // settled: the defaults, settled now only if they already were.
    if (host == nullptr || is_first_use(*host)) {
        services.platform = defaults_settled.load(std::memory_order_acquire)
                                ? settled_defaults.services.platform
                                : first_use(&services).platform;
        return;
    }
    // A missing member is the default one; the host's context stays with
    // its own members, the defaults' with theirs.
    const lptbus_platform &found = settle().services.platform;
    lptbus_platform chosen = *host;
    chosen.port_read = or_default(host->port_read, &first_port_read, found.port_read);
    chosen.port_write = or_default(host->port_write, &first_port_write, found.port_write);
    chosen.sleep_ms = or_default(host->sleep_ms, &first_sleep_ms, found.sleep_ms);
    chosen.console_write = or_default(host->console_write, &first_console_write, found.console_write);
    services.platform = chosen;
}

void install_clock(Services &services, ClockFunction now_ns, void *context)
{
    if (now_ns != nullptr && now_ns != first_now_ns) {
        services.clock = Clock{now_ns, context};
    } else {
        services.clock = defaults_settled.load(std::memory_order_acquire) ? settled_defaults.services.clock
                                                                          : first_use(&services).clock;
    }
}

Services defaults()
{
    return settle().services;
}

bool on_environment_bench()
{
    return settle().on_bench;
}

}  // namespace lptbus::platform
