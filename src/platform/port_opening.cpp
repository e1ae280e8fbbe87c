#include "platform/port_opening.h"

#include <cstdio>

#include "platform/spp.h"

namespace lptbus::platform {
namespace {

constexpr int kPortListCapacity = 32;
constexpr int kNoPort = 0xFF;  // an address with nothing behind it reads all ones

int refused_read(void *, int)
{
    return kNoPort;
}

void refused_write(void *, int, int) {}

// After a failed open the services in place may reach hardware that the open
// was just refused: a port another program holds, or addresses this process
// has no permission for (where the built-in `in` kills it). Ones that refuse
// take their place; the host's sleep and console stay.
void install_refusing_services(Opening &opening, Services &services)
{
    opening.before = services.platform;
    lptbus_platform refusing = opening.before;
    refusing.port_read = refused_read;
    refusing.port_write = refused_write;
    install(services, &refusing);
    opening.refusing = true;
}

// What every open returns through.
int finish(Opening &opening, Services &services, int result)
{
    if (result != LPTBUS_OK) install_refusing_services(opening, services);
    return result;
}

int bad_base(Opening &opening, const char *call, int base)
{
    char ports[kPortListCapacity];
    describe_ports(0, ports, sizeof ports);
    return port_failure(opening.error, LPTBUS_ERROR_ARGUMENT,
                        "%s: 0x%X is not a parallel port address: use %s, or 0", call, static_cast<unsigned>(base),
                        ports);
}

int unsupported(Opening &opening, const char *way)
{
#if defined(_WIN32)
    return port_failure(opening.error, LPTBUS_ERROR_UNSUPPORTED,
                        "%s is not available on Windows: open the port through a port-driver DLL with "
                        "lptbus_open_port or lptbus_open_driver_dll",
                        way);
#elif defined(__linux__)
    return port_failure(opening.error, LPTBUS_ERROR_UNSUPPORTED,
                        "%s is a Windows way to the port: on Linux the port is reached through ppdev or direct "
                        "I/O (lptbus_open_port)",
                        way);
#else
    return port_failure(opening.error, LPTBUS_ERROR_UNSUPPORTED,
                        "%s: opening a parallel port is not available on this system: install port services of "
                        "your own with lptbus_set_platform",
                        way);
#endif
}

// Closes what is open and checks `base`: LPTBUS_OK to go on, or the refusal.
int prepare(Opening &opening, Services &services, const char *call, int base)
{
    close(opening, services);
    if (base != 0 && !spp::is_standard_port(base)) return bad_base(opening, call, base);
    return LPTBUS_OK;
}

// Opens one way that this system has and, when it works, installs its services.
int open_on(Opening &opening, Services &services, const Way &way, const char *call, int base, const char *name)
{
    if (const int refused = prepare(opening, services, call, base); refused != LPTBUS_OK) return refused;
    lptbus_platform opened{};
    const int result = way.open(opening.port, opening.error, base, name, opened);
    if (result != LPTBUS_OK) return result;
    opening.before = services.platform;
    install(services, &opened);
    opening.way = &way;
    opening.error.text[0] = '\0';
    return LPTBUS_OK;
}

#if defined(__linux__)

int open_ppdev_then_direct(Opening &opening, Services &services, int base)
{
    const int by_ppdev = open_on(opening, services, kPpdevWay, "lptbus_open_ppdev", base, nullptr);
    if (by_ppdev == LPTBUS_OK) return LPTBUS_OK;
    char ppdev_failure[kPortErrorCapacity];
    std::snprintf(ppdev_failure, sizeof ppdev_failure, "%s", opening.error.text);

    // A port that ppdev has but refuses belongs to someone: another program
    // or the printer driver holds it, or this user may not use it. Direct
    // I/O would go around the refusal and write its registers under the
    // holder, so it is only tried where ppdev has no port at all.
    if (by_ppdev != LPTBUS_ERROR_NO_DEVICE) {
        return port_failure(opening.error, by_ppdev,
                            "ppdev: %s; direct I/O: not tried, since ppdev has the port and refused it",
                            ppdev_failure);
    }
    const int by_direct = open_on(opening, services, kDirectWay, "lptbus_open_direct", base, nullptr);
    if (by_direct == LPTBUS_OK) return LPTBUS_OK;
    return port_failure(opening.error, by_direct, "ppdev: %s; direct I/O: %s", ppdev_failure, opening.error.text);
}

#endif

}  // namespace

int open_way(Opening &opening, Services &services, const Way &way, const char *call, int base, const char *name)
{
    if (on_environment_bench()) return finish(opening, services, open_on(opening, services, kBenchWay, call, base, name));
    if (way.open == nullptr) {
        const int refused = prepare(opening, services, call, base);
        return finish(opening, services, refused != LPTBUS_OK ? refused : unsupported(opening, way.what));
    }
    if (way.empty_name != nullptr && name != nullptr && name[0] == '\0') {
        const int refused = prepare(opening, services, call, base);
        return finish(opening, services,
                      refused != LPTBUS_OK
                          ? refused
                          : port_failure(opening.error, LPTBUS_ERROR_ARGUMENT, "%s: %s", call, way.empty_name));
    }
    return finish(opening, services, open_on(opening, services, way, call, base, name));
}

int open_any(Opening &opening, Services &services, const char *call, int base)
{
    if (on_environment_bench()) return finish(opening, services, open_on(opening, services, kBenchWay, call, base, nullptr));
    if (const int refused = prepare(opening, services, call, base); refused != LPTBUS_OK) {
        return finish(opening, services, refused);
    }
#if defined(__linux__)
    return finish(opening, services, open_ppdev_then_direct(opening, services, base));
#elif defined(_WIN32)
    return open_way(opening, services, kDriverDllWay, "lptbus_open_driver_dll", base, nullptr);
#else
    return finish(opening, services, unsupported(opening, call));
#endif
}

void close(Opening &opening, Services &services)
{
    if (opening.refusing) {
        opening.refusing = false;
        // A host that installed services of its own since keeps them.
        if (services.platform.port_read != refused_read) return;
    } else if (opening.way == nullptr) {
        return;
    } else {
        opening.way->close(opening.port);
        opening.way = nullptr;
    }
    install(services, &opening.before);
}

const char *describe(Opening &opening)
{
    opening.name[0] = '\0';
    if (opening.way != nullptr && opening.way->describe != nullptr) {
        opening.way->describe(opening.port, opening.name, sizeof opening.name);
    }
    return opening.name;
}

}  // namespace lptbus::platform
