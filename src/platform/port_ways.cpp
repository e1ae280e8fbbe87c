// The table of ways: each with its functions where this system has it.
#include "platform/port_ways.h"

#include <cstdio>

#include "platform/services.h"

#if defined(__linux__)
#  include "platform/direct_port.h"
#  include "platform/ppdev_port.h"
#endif
#if defined(_WIN32)
#  include "platform/driver_dll.h"
#endif

namespace lptbus::platform {
namespace {

// The process's bench stands where the port would: its services are the
// process's defaults, and nothing is held to be given back.
int open_bench(OpenedPort &, PortError &, int, const char *, lptbus_platform &services)
{
    services = defaults().platform;
    return LPTBUS_OK;
}

void describe_bench(const OpenedPort &, char *text, int size)
{
    std::snprintf(text, static_cast<std::size_t>(size), "the virtual bench (LPTBUS_BENCH)");
}

void keep(OpenedPort &) {}

}  // namespace

#if defined(__linux__)
constexpr Way kPpdev = {"ppdev", "the device's name is empty: give one such as /dev/parport0, or NULL to find it",
                        ppdev::open, ppdev::describe, ppdev::close};
constexpr Way kDirect = {"direct I/O", nullptr, direct::open, direct::describe, direct::close};
#else
constexpr Way kPpdev = {"ppdev", nullptr, nullptr, nullptr, nullptr};
constexpr Way kDirect = {"direct I/O", nullptr, nullptr, nullptr, nullptr};
#endif

#if defined(_WIN32)
constexpr Way kDriverDll = {"a port-driver DLL", "the DLL's name is empty: give a name, or NULL for the standard search",
                            driver_dll::open, nullptr, driver_dll::close};
#else
constexpr Way kDriverDll = {"a port-driver DLL", nullptr, nullptr, nullptr, nullptr};
#endif

const Way kPpdevWay = kPpdev;
const Way kDirectWay = kDirect;
const Way kDriverDllWay = kDriverDll;
const Way kBenchWay = {"the virtual bench", nullptr, open_bench, describe_bench, keep};

}  // namespace lptbus::platform
