#include "platform/parport_lookup.h"

#if defined(__linux__)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lptbus.h"
#include "platform/port_error.h"
#include "platform/spp.h"
#include "platform/system_calls.h"

namespace lptbus::platform {
namespace {

constexpr int kMaxParports = 16;  // the kernel numbers its parallel ports 0..15
constexpr const char *kBaseAddressFile = "/proc/sys/dev/parport/parport%d/base-addr";
constexpr const char *kDevicePath = "/dev/parport%d";
constexpr int kPathCapacity = 64;
constexpr int kListCapacity = 256;
constexpr int kDecimal = 10;
constexpr long kMaxIoAddress = 0xFFFF;

// The file reads "888\t1912\n": the base address, then the ECP registers'.
int base_address_of(int number)
{
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, kBaseAddressFile, number);
    const int fd = system_calls.open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[kPathCapacity];
    const ssize_t length = system_calls.read(fd, text, sizeof text - 1);
    system_calls.close(fd);
    if (length <= 0) return -1;
    text[length] = '\0';
    char *end = nullptr;
    const long base = std::strtol(text, &end, kDecimal);
    return end == text || base < 0 || base > kMaxIoAddress ? -1 : static_cast<int>(base);
}

// Appends ", item" (or the first item) to a list, as far as it has room.
void append(char *list, std::size_t capacity, std::size_t &used, const char *format, int number, int base)
{
    if (used >= capacity) return;
    const int written = std::snprintf(list + used, capacity - used, "%s", used == 0 ? "" : ", ");
    used += static_cast<std::size_t>(std::max(written, 0));
    if (used >= capacity) return;
    const int item = std::snprintf(list + used, capacity - used, format, number, static_cast<unsigned>(base));
    used += static_cast<std::size_t>(std::max(item, 0));
}

}  // namespace

int find_parport(PortError &error, int base, ParportDevice &found)
{
    char listed[kListCapacity] = "";
    std::size_t used = 0;
    for (int number = 0; number < kMaxParports; ++number) {
        const int at = base_address_of(number);
        if (at < 0) continue;
        if (base == 0 ? spp::is_standard_port(at) : at == base) {
            std::snprintf(found.path, sizeof found.path, kDevicePath, number);
            found.base = at;
            return LPTBUS_OK;
        }
        append(listed, sizeof listed, used, "parport%d at 0x%X", number, at);
    }

    char wanted[kPathCapacity];
    describe_ports(base, wanted, sizeof wanted);
    if (used == 0) {
        return port_failure(error, LPTBUS_ERROR_NO_DEVICE,
                            "no /dev/parportN at %s: the kernel lists no parallel port in /proc/sys/dev/parport "
                            "(load its drivers: sudo modprobe parport_pc ppdev)",
                            wanted);
    }
    return port_failure(error, LPTBUS_ERROR_NO_DEVICE,
                        "no /dev/parportN at %s: the kernel lists %s; name that port's device (/dev/parportN) to "
                        "use it at a standard address",
                        wanted, listed);
}

int missing_device(PortError &error, const char *path)
{
    // ppdev makes a node for every port the kernel has: with no node at all,
    // ppdev is not loaded.
    char with_node[kListCapacity] = "";
    char without_node[kListCapacity] = "";
    std::size_t used_with = 0;
    std::size_t used_without = 0;
    for (int number = 0; number < kMaxParports; ++number) {
        const int at = base_address_of(number);
        if (at < 0) continue;
        char device[kPathCapacity];
        std::snprintf(device, sizeof device, kDevicePath, number);
        if (system_calls.access(device, F_OK) == 0) {
            append(with_node, sizeof with_node, used_with, "/dev/parport%d at 0x%X", number, at);
        } else {
            append(without_node, sizeof without_node, used_without, "parport%d at 0x%X", number, at);
        }
    }

    if (used_with != 0) {
        return port_failure(error, LPTBUS_ERROR_NO_DEVICE, "%s does not exist: the kernel's parallel ports are %s", path,
                            with_node);
    }
    if (used_without != 0) {
        return port_failure(error, LPTBUS_ERROR_NO_DEVICE,
                            "%s does not exist: load the ppdev driver (sudo modprobe ppdev); the kernel lists %s",
                            path, without_node);
    }
    return port_failure(error, LPTBUS_ERROR_NO_DEVICE,
                        "%s does not exist: load the ppdev driver and a port's (sudo modprobe parport_pc ppdev); "
                        "the kernel lists no parallel port in /proc/sys/dev/parport",
                        path);
}

}  // namespace lptbus::platform

#endif
