#include "platform/parport_lookup.h"

#if defined(__linux__)

#include <fcntl.h>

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

}  // namespace

int find_parport(int base, ParportDevice &found)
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
        if (used < sizeof listed) {
            const int written = std::snprintf(listed + used, sizeof listed - used, "%sparport%d at 0x%X",
                                              used == 0 ? "" : ", ", number, static_cast<unsigned>(at));
            used += static_cast<std::size_t>(std::max(written, 0));
        }
    }

    char wanted[kPathCapacity];
    describe_ports(base, wanted, sizeof wanted);
    if (used == 0) {
        return port_failure(LPTBUS_ERROR_NO_DEVICE,
                            "no /dev/parportN at %s: the kernel lists no parallel port in /proc/sys/dev/parport "
                            "(load its drivers: sudo modprobe parport_pc ppdev)",
                            wanted);
    }
    return port_failure(LPTBUS_ERROR_NO_DEVICE,
                        "no /dev/parportN at %s: the kernel lists %s; name that port's device (/dev/parportN) to "
                        "use it at a standard address",
                        wanted, listed);
}

}  // namespace lptbus::platform

#endif
