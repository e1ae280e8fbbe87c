// Opening a real port: each way in installs itself as the library's
// platform, and closing puts back the services that were there before.
#include <cstdio>

#include "lptbus.h"
#include "platform/platform.h"
#include "platform/port_error.h"
#include "platform/spp.h"

#if defined(__linux__)
#  include "platform/direct_port.h"
#  include "platform/ppdev_port.h"
#endif

namespace lptbus::platform {
namespace {

enum class Way { None, Ppdev, Direct };

[[maybe_unused]] constinit Way opened = Way::None;
[[maybe_unused]] constinit lptbus_platform before = {};

constexpr int kPortListCapacity = 32;

int bad_base(const char *call, int base)
{
    char ports[kPortListCapacity];
    describe_ports(0, ports, sizeof ports);
    return port_failure(LPTBUS_ERROR_ARGUMENT, "%s: 0x%X is not a parallel port address: use %s, or 0", call,
                        static_cast<unsigned>(base), ports);
}

[[maybe_unused]] int unsupported()
{
    return port_failure(LPTBUS_ERROR_UNSUPPORTED,
                        "opening a parallel port is not available on this system: install port services of your "
                        "own with lptbus_set_platform");
}

[[maybe_unused]] void take_over(Way way, const lptbus_platform &services)
{
    before = installed();
    install(&services);
    opened = way;
    clear_port_error();
}

}  // namespace
}  // namespace lptbus::platform

using namespace lptbus::platform;

extern "C" {

LPTBUS_API void lptbus_close_port(void)
{
#if defined(__linux__)
    switch (opened) {
    case Way::None: return;
    case Way::Ppdev: ppdev::close(); break;
    case Way::Direct: direct::close(); break;
    }
    install(&before);
    opened = Way::None;
#endif
}

LPTBUS_API int lptbus_open_ppdev(int base, const char *device)
{
    lptbus_close_port();
    if (base != 0 && !lptbus::spp::is_standard_port(base)) return bad_base("lptbus_open_ppdev", base);
#if defined(__linux__)
    lptbus_platform services{};
    const int result = ppdev::open(base, device, services);
    if (result == LPTBUS_OK) take_over(Way::Ppdev, services);
    return result;
#else
    static_cast<void>(device);
    return unsupported();
#endif
}

LPTBUS_API int lptbus_open_direct(int base)
{
    lptbus_close_port();
    if (base != 0 && !lptbus::spp::is_standard_port(base)) return bad_base("lptbus_open_direct", base);
#if defined(__linux__)
    lptbus_platform services{};
    const int result = direct::open(base, services);
    if (result == LPTBUS_OK) take_over(Way::Direct, services);
    return result;
#else
    return unsupported();
#endif
}

LPTBUS_API int lptbus_open_port(int base)
{
    lptbus_close_port();
    if (base != 0 && !lptbus::spp::is_standard_port(base)) return bad_base("lptbus_open_port", base);
#if defined(__linux__)
    const int by_ppdev = lptbus_open_ppdev(base, nullptr);
    if (by_ppdev == LPTBUS_OK) return LPTBUS_OK;
    char ppdev_failure[kPortErrorCapacity];
    std::snprintf(ppdev_failure, sizeof ppdev_failure, "%s", port_error_text());

    const int by_direct = lptbus_open_direct(base);
    if (by_direct == LPTBUS_OK) return LPTBUS_OK;
    port_failure(by_direct, "ppdev: %s; direct I/O: %s", ppdev_failure, port_error_text());
    // A port that ppdev found but could not use says more than the ioperm refusal.
    return by_ppdev == LPTBUS_ERROR_NO_DEVICE ? by_direct : by_ppdev;
#else
    return unsupported();
#endif
}

LPTBUS_API const char *lptbus_port_error(void)
{
    return port_error_text();
}

}  // extern "C"
