#include "platform/ppdev_port.h"

#if defined(__linux__)

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lptbus.h"
#include "platform/builtin_services.h"
#include "platform/parport_lookup.h"
#include "platform/port_error.h"
#include "platform/spp.h"
#include "platform/system_calls.h"

namespace lptbus::platform::ppdev {
namespace {

constexpr int kNoHardware = 0xFF;  // nothing drives the bus: all ones

OpenedPort &port_of(void *context)
{
    return *static_cast<OpenedPort *>(context);
}

int read_byte(const OpenedPort &port, unsigned long request)
{
    unsigned char value = kNoHardware;
    system_calls.ioctl(port.fd, request, &value);
    return value;
}

void write_byte(const OpenedPort &port, unsigned long request, int value)
{
    unsigned char byte = static_cast<unsigned char>(value);
    system_calls.ioctl(port.fd, request, &byte);
}

int read_register(void *context, int address)
{
    const OpenedPort &port = port_of(context);
    if (!port.window.holds(address)) return kNoHardware;
    switch (address - port.seen_at) {
    case spp::kDataOffset: return read_byte(port, PPRDATA);
    case spp::kStatusOffset: return read_byte(port, PPRSTATUS);
    case spp::kControlOffset: {
        // The kernel keeps the direction apart from the control lines.
        const int lines = read_byte(port, PPRCONTROL) & ~spp::kControlDirection;
        return port.data_input ? lines | spp::kControlDirection : lines;
    }
    default: return kNoHardware;  // unreachable: the window holds three registers
    }
}

void write_register(void *context, int address, int value)
{
    OpenedPort &port = port_of(context);
    if (!port.window.holds(address)) return;
    switch (address - port.seen_at) {
    case spp::kDataOffset: write_byte(port, PPWDATA, value); break;
    case spp::kControlOffset: {
        // The data lines turn first, as one write of the register would
        // turn them together with the control lines.
        const bool input = (value & spp::kControlDirection) != 0;
        if (input != port.data_input) {
            int reverse = input ? 1 : 0;
            system_calls.ioctl(port.fd, PPDATADIR, &reverse);
            port.data_input = input;
        }
        write_byte(port, PPWCONTROL, value & ~spp::kControlDirection);
        break;
    }
    default: break;  // status is read-only
    }
}

int open_failure(PortError &failure, const char *path, int error)
{
    switch (error) {
    case ENOENT: return missing_device(failure, path);
    case ENXIO:
    case ENODEV:
        // A node that no driver answers for: ppdev is not loaded.
        return port_failure(failure, LPTBUS_ERROR_NO_DEVICE,
                            "%s has no driver behind it: load the ppdev driver (sudo modprobe ppdev)", path);
    case EACCES:
    case EPERM:
        return port_failure(failure, LPTBUS_ERROR_PERMISSION,
                            "permission denied on %s: add your user to the lp group (sudo usermod -aG lp $USER, "
                            "then log in again), or give that group the device with a udev rule",
                            path);
    case EBUSY:
        return port_failure(failure, LPTBUS_ERROR_BUSY, "%s is busy: another program holds it", path);
    default:
        return port_failure(failure, LPTBUS_ERROR_SYSTEM, "cannot open %s: %s", path, std::strerror(error));
    }
}

// ppdev finds the port by the device's number on every call that needs it:
// PPGETMODES answers ENODEV, before any claim, once the port has gone.
bool port_has_gone(int fd)
{
    unsigned int modes = 0;
    return system_calls.ioctl(fd, PPGETMODES, &modes) != 0 && errno == ENODEV;
}

// The claim registers us with the port first. ENXIO says the port would not
// take us: another program holds it exclusively, or our exclusive claim met
// a driver already there (lp), or the port itself has gone.
int claim_failure(PortError &failure, const char *path, int fd, int error)
{
    if (error == ENXIO && port_has_gone(fd)) {
        return port_failure(failure, LPTBUS_ERROR_NO_DEVICE,
                            "%s has no port behind it any more: the kernel has let it go (a USB or PCIe card "
                            "unplugged, or its driver unloaded)",
                            path);
    }
    switch (error) {
    case ENXIO:
    case EBUSY:
        return port_failure(failure, LPTBUS_ERROR_BUSY,
                            "%s is busy: another program or the printer driver lp holds the port (unload that "
                            "driver with sudo rmmod lp, or stop the program)",
                            path);
    case ENOTTY:
    case EINVAL:
        return port_failure(failure, LPTBUS_ERROR_NO_DEVICE, "%s is not a parallel port device (/dev/parportN)", path);
    default:
        return port_failure(failure, LPTBUS_ERROR_SYSTEM, "cannot claim %s: %s", path, std::strerror(error));
    }
}

}  // namespace

int open(OpenedPort &port, PortError &error, int base, const char *path, lptbus_platform &services)
{
    ParportDevice found{};
    int seen_at = base == 0 ? spp::kLpt1 : base;
    if (path == nullptr) {
        const int result = find_parport(error, base, found);
        if (result != LPTBUS_OK) return result;
        path = found.path;
        seen_at = found.base;
    }

    const int fd = system_calls.open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return open_failure(error, path, errno);
    // Exclusive where the kernel allows it: no other driver can take the
    // port between two of our accesses. Without it the claim still works.
    system_calls.ioctl(fd, PPEXCL, nullptr);
    if (system_calls.ioctl(fd, PPCLAIM, nullptr) != 0) {
        const int result = claim_failure(error, path, fd, errno);
        system_calls.close(fd);
        return result;
    }

    port = OpenedPort{};
    port.window = PortWindow::of(seen_at);
    port.fd = fd;
    port.seen_at = seen_at;
    std::snprintf(port.device, sizeof port.device, "%s", path);
    services = {&port, read_register, write_register, builtin_sleep_ms, builtin_console_write};
    return LPTBUS_OK;
}

void describe(const OpenedPort &port, char *text, int size)
{
    std::snprintf(text, static_cast<std::size_t>(size), "%s at 0x%X", port.device, static_cast<unsigned>(port.seen_at));
}

void close(OpenedPort &port)
{
    if (port.fd < 0) return;
    system_calls.ioctl(port.fd, PPRELEASE, nullptr);
    system_calls.close(port.fd);
    port = OpenedPort{};
}

}  // namespace lptbus::platform::ppdev

#endif
