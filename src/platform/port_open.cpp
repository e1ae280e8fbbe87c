// Opening a real port: each way in installs itself as the library's
// platform, and closing puts back the services that were there before. A
// failed open installs port services that refuse, until the next open, close
// or lptbus_set_platform.
#include <cstdio>

#include "lptbus.h"
#include "platform/platform.h"
#include "platform/port_error.h"
#include "platform/spp.h"

#if defined(__linux__)
#  include "platform/direct_port.h"
#  include "platform/ppdev_port.h"
#endif
#if defined(_WIN32)
#  include "platform/driver_dll.h"
#endif

namespace lptbus::platform {
namespace {

enum class Way { None, Ppdev, Direct, DriverDll, Refusing, Bench };

constinit Way opened = Way::None;
constinit lptbus_platform before = {};

constexpr int kPortListCapacity = 32;
constexpr int kPortNameCapacity = 300;
constexpr int kNoPort = 0xFF;  // an address with nothing behind it reads all ones

constinit char port_name[kPortNameCapacity] = {};

int refused_read(void *, int)
{
    return kNoPort;
}

void refused_write(void *, int, int) {}

// After a failed open the services in place may reach hardware that the open
// was just refused: a port another program holds, or addresses this process
// has no permission for (where the built-in `in` kills it). Ones that refuse
// take their place; the host's sleep and console stay.
void install_refusing_services()
{
    before = installed();
    lptbus_platform refusing = before;
    refusing.port_read = refused_read;
    refusing.port_write = refused_write;
    install(&refusing);
    opened = Way::Refusing;
}

// What every public open returns through.
int finish(int result)
{
    if (result != LPTBUS_OK) install_refusing_services();
    return result;
}

int bad_base(const char *call, int base)
{
    char ports[kPortListCapacity];
    describe_ports(0, ports, sizeof ports);
    return port_failure(LPTBUS_ERROR_ARGUMENT, "%s: 0x%X is not a parallel port address: use %s, or 0", call,
                        static_cast<unsigned>(base), ports);
}

[[maybe_unused]] int unsupported(const char *way)
{
#if defined(_WIN32)
    return port_failure(LPTBUS_ERROR_UNSUPPORTED,
                        "%s is not available on Windows: open the port through a port-driver DLL with "
                        "lptbus_open_port or lptbus_open_driver_dll",
                        way);
#elif defined(__linux__)
    return port_failure(LPTBUS_ERROR_UNSUPPORTED,
                        "%s is a Windows way to the port: on Linux the port is reached through ppdev or direct "
                        "I/O (lptbus_open_port)",
                        way);
#else
    return port_failure(LPTBUS_ERROR_UNSUPPORTED,
                        "%s: opening a parallel port is not available on this system: install port services of "
                        "your own with lptbus_set_platform",
                        way);
#endif
}

// Closes what is open and checks `base`: LPTBUS_OK to go on, or the refusal.
int prepare(const char *call, int base)
{
    lptbus_close_port();
    if (base != 0 && !spp::is_standard_port(base)) return bad_base(call, base);
    return LPTBUS_OK;
}

// Opens one way in and, when it works, installs its services.
template <typename Open>
[[maybe_unused]] int open_way(Way way, const char *call, int base, Open open)
{
    if (const int refused = prepare(call, base); refused != LPTBUS_OK) return refused;
    lptbus_platform services{};
    const int result = open(services);
    if (result != LPTBUS_OK) return result;
    before = installed();
    install(&services);
    opened = way;
    clear_port_error();
    return LPTBUS_OK;
}

// A process started on a bench opens the bench, whichever way it asks for a
// port: its defaults are the bench's services.
int open_bench(const char *call, int base)
{
    if (const int refused = prepare(call, base); refused != LPTBUS_OK) return refused;
    before = installed();
    install(nullptr);
    opened = Way::Bench;
    clear_port_error();
    return LPTBUS_OK;
}

#if defined(__linux__)

int open_ppdev(int base, const char *device)
{
    return open_way(Way::Ppdev, "lptbus_open_ppdev", base,
                    [&](lptbus_platform &services) { return ppdev::open(base, device, services); });
}

int open_direct(int base)
{
    return open_way(Way::Direct, "lptbus_open_direct", base,
                    [&](lptbus_platform &services) { return direct::open(base, services); });
}

int open_either(int base)
{
    const int by_ppdev = open_ppdev(base, nullptr);
    if (by_ppdev == LPTBUS_OK) return LPTBUS_OK;
    char ppdev_failure[kPortErrorCapacity];
    std::snprintf(ppdev_failure, sizeof ppdev_failure, "%s", port_error_text());

    // A port that ppdev has but refuses belongs to someone: another program
    // or the printer driver holds it, or this user may not use it. Direct
    // I/O would go around the refusal and write its registers under the
    // holder, so it is only tried where ppdev has no port at all.
    if (by_ppdev != LPTBUS_ERROR_NO_DEVICE) {
        return port_failure(by_ppdev, "ppdev: %s; direct I/O: not tried, since ppdev has the port and refused it",
                            ppdev_failure);
    }
    const int by_direct = open_direct(base);
    if (by_direct == LPTBUS_OK) return LPTBUS_OK;
    return port_failure(by_direct, "ppdev: %s; direct I/O: %s", ppdev_failure, port_error_text());
}

#endif

}  // namespace
}  // namespace lptbus::platform

using namespace lptbus::platform;

extern "C" {

LPTBUS_API void lptbus_close_port(void)
{
    switch (opened) {
    case Way::None: return;
#if defined(__linux__)
    case Way::Ppdev: ppdev::close(); break;
    case Way::Direct: direct::close(); break;
#else
    case Way::Ppdev:
    case Way::Direct: break;
#endif
#if defined(_WIN32)
    case Way::DriverDll: driver_dll::close(); break;
#else
    case Way::DriverDll: break;
#endif
    case Way::Bench: break;
    case Way::Refusing:
        // A host that installed services of its own since keeps them.
        if (installed().port_read != refused_read) {
            opened = Way::None;
            return;
        }
        break;
    }
    install(&before);
    opened = Way::None;
}

LPTBUS_API int lptbus_open_ppdev(int base, const char *device)
{
    if (on_environment_bench()) return finish(open_bench("lptbus_open_ppdev", base));
#if defined(__linux__)
    if (device != nullptr && device[0] == '\0') {
        const int refused = prepare("lptbus_open_ppdev", base);
        return finish(refused != LPTBUS_OK
                          ? refused
                          : port_failure(LPTBUS_ERROR_ARGUMENT, "lptbus_open_ppdev: the device's name is empty: "
                                                                "give one such as /dev/parport0, or NULL to find it"));
    }
    return finish(open_ppdev(base, device));
#else
    static_cast<void>(device);
    const int refused = prepare("lptbus_open_ppdev", base);
    return finish(refused != LPTBUS_OK ? refused : unsupported("ppdev"));
#endif
}

LPTBUS_API int lptbus_open_direct(int base)
{
    if (on_environment_bench()) return finish(open_bench("lptbus_open_direct", base));
#if defined(__linux__)
    return finish(open_direct(base));
#else
    const int refused = prepare("lptbus_open_direct", base);
    return finish(refused != LPTBUS_OK ? refused : unsupported("direct I/O"));
#endif
}

LPTBUS_API int lptbus_open_port(int base)
{
    if (on_environment_bench()) return finish(open_bench("lptbus_open_port", base));
    if (const int refused = prepare("lptbus_open_port", base); refused != LPTBUS_OK) return finish(refused);
#if defined(__linux__)
    return finish(open_either(base));
#elif defined(_WIN32)
    return lptbus_open_driver_dll(base, nullptr);
#else
    return finish(unsupported("lptbus_open_port"));
#endif
}

LPTBUS_API int lptbus_open_driver_dll(int base, const char *name)
{
    if (on_environment_bench()) return finish(open_bench("lptbus_open_driver_dll", base));
#if defined(_WIN32)
    if (name != nullptr && name[0] == '\0') {
        const int refused = prepare("lptbus_open_driver_dll", base);
        return finish(refused != LPTBUS_OK
                          ? refused
                          : port_failure(LPTBUS_ERROR_ARGUMENT, "lptbus_open_driver_dll: the DLL's name is empty: "
                                                                "give a name, or NULL for the standard search"));
    }
    return finish(open_way(Way::DriverDll, "lptbus_open_driver_dll", base,
                           [&](lptbus_platform &services) { return driver_dll::open(base, name, services); }));
#else
    static_cast<void>(name);
    const int refused = prepare("lptbus_open_driver_dll", base);
    return finish(refused != LPTBUS_OK ? refused : unsupported("a port-driver DLL"));
#endif
}

LPTBUS_API const char *lptbus_port_error(void)
{
    return port_error_text();
}

LPTBUS_API const char *lptbus_port_name(void)
{
    port_name[0] = '\0';
    if (opened == Way::Bench) std::snprintf(port_name, sizeof port_name, "the virtual bench (LPTBUS_BENCH)");
#if defined(__linux__)
    if (opened == Way::Ppdev) ppdev::describe(port_name, sizeof port_name);
    if (opened == Way::Direct) direct::describe(port_name, sizeof port_name);
#endif
    return port_name;
}

}  // extern "C"
