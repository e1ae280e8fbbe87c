// Which /dev/parportN sits at a base address, as the kernel's parport driver
// lists its ports in /proc/sys/dev/parport/parportN/base-addr, and which
// ports there are when a device the user named is not one of them.
#pragma once

#if defined(__linux__)

#include "platform/port_error.h"

namespace lptbus::platform {

inline constexpr int kDevicePathCapacity = 32;

struct ParportDevice {
    char path[kDevicePathCapacity];  // "/dev/parport0"
    int base;                        // where the kernel has the port
};

// The first port the kernel lists at `base`; with base 0, the first at a
// standard address. LPTBUS_OK, or an LPTBUS_ERROR_* with its message recorded.
int find_parport(PortError &error, int base, ParportDevice &found);

// `path` does not exist: LPTBUS_ERROR_NO_DEVICE, with a message that lists
// the ports the kernel has, and asks for the ppdev driver only when none of
// them has its device node.
int missing_device(PortError &error, const char *path);

}  // namespace lptbus::platform

#endif
