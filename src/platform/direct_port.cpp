#include "platform/direct_port.h"

#if defined(__linux__)

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/builtin_services.h"
#include "platform/spp.h"
#include "platform/system_calls.h"

namespace lptbus::platform::direct {
namespace {

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kX86 = true;
#else
constexpr bool kX86 = false;
#endif

constexpr int kNoHardware = 0xFF;  // nothing drives the bus: all ones
constexpr int kGrant = 1;
constexpr int kRevoke = 0;
constexpr int kRangeTextCapacity = 32;
constexpr unsigned long kRegisterSpan = spp::kRegisterCount;

// How many open buses hold each standard port's registers.
struct Holders {
    std::mutex lock;
    std::array<int, spp::kStandardPorts.size()> count{};
};

Holders &holders()
{
    static Holders all;
    return all;
}

int &holders_of(Holders &all, int base)
{
    for (std::size_t i = 0; i < spp::kStandardPorts.size(); ++i) {
        if (spp::kStandardPorts[i] == base) return all.count[i];
    }
    return all.count[0];  // unreachable: opens take standard ports only
}

const OpenedPort &port_of(void *context)
{
    return *static_cast<const OpenedPort *>(context);
}

int read_register(void *context, int address)
{
    return port_of(context).window.holds(address) ? system_calls.port_in(address) : kNoHardware;
}

void write_register(void *context, int address, int value)
{
    if (port_of(context).window.holds(address)) system_calls.port_out(address, value);
}

unsigned long io_address(int address)
{
    return static_cast<unsigned long>(address);
}

// Lets go of the ports in `window`; the last holder gives them back.
void release(const PortWindow &window)
{
    Holders &all = holders();
    const std::lock_guard guard(all.lock);
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (--holders_of(all, window[i]) == 0) system_calls.ioperm(io_address(window[i]), kRegisterSpan, kRevoke);
    }
}

int ioperm_failure(PortError &error, int base, int code)
{
    char range[kRangeTextCapacity];
    std::snprintf(range, sizeof range, "0x%03X-0x%03X", static_cast<unsigned>(base),
                  static_cast<unsigned>(base + spp::kRegisterCount - 1));
    switch (code) {
    case EPERM:
    case EACCES:
        return port_failure(error, LPTBUS_ERROR_PERMISSION,
                            "no permission for I/O ports %s: direct I/O needs root or the CAP_SYS_RAWIO capability "
                            "(without them, use ppdev as a member of the lp group)",
                            range);
    case ENOSYS:
        return port_failure(error, LPTBUS_ERROR_NO_PORT_IO,
                            "ioperm for I/O ports %s answered ENOSYS: no port I/O on this kernel or sandbox "
                            "(a container, a virtual machine, WSL)",
                            range);
    default:
        return port_failure(error, LPTBUS_ERROR_SYSTEM, "ioperm refused I/O ports %s: %s", range,
                            std::strerror(code));
    }
}

}  // namespace

int open(OpenedPort &port, PortError &error, int base, const char *, lptbus_platform &services)
{
    if constexpr (!kX86) {
        return port_failure(error, LPTBUS_ERROR_NOT_X86,
                            "direct I/O needs the I/O ports of an x86 processor, and this is not an x86 machine: "
                            "use ppdev");
    }
    const PortWindow wanted = PortWindow::of(base);
    PortWindow granted;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // Asked for on every open: the kernel grants ports to the asking
        // thread and those it starts later.
        if (system_calls.ioperm(io_address(wanted[i]), kRegisterSpan, kGrant) != 0) {
            const int code = errno;
            release(granted);
            return ioperm_failure(error, wanted[i], code);
        }
        const std::lock_guard guard(holders().lock);
        ++holders_of(holders(), wanted[i]);
        granted.add(wanted[i]);
    }
    port = OpenedPort{};
    port.window = granted;
    services = {&port, read_register, write_register, builtin_sleep_ms, builtin_console_write};
    return LPTBUS_OK;
}

void describe(const OpenedPort &port, char *text, int size)
{
    const auto capacity = static_cast<std::size_t>(size);
    const std::size_t count = port.window.size();
    std::size_t used = 0;
    for (std::size_t i = 0; i < count && used < capacity; ++i) {
        const char *joint = i == 0 ? "direct I/O at " : i + 1 == count ? " and " : ", ";
        const int written =
            std::snprintf(text + used, capacity - used, "%s0x%X", joint, static_cast<unsigned>(port.window[i]));
        used += static_cast<std::size_t>(written > 0 ? written : 0);
    }
}

void close(OpenedPort &port)
{
    release(port.window);
    port = OpenedPort{};
}

}  // namespace lptbus::platform::direct

#endif
