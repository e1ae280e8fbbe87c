// A real port through the kernel's ppdev driver (/dev/parportN), for members
// of the `lp` group. The library's accesses to the port's three registers
// become ioctls on the device; every other I/O address answers as a port
// with nothing behind it, so a search over the standard ports stays harmless.
#pragma once

#if defined(__linux__)

#include "platform/port_ways.h"

namespace lptbus::platform::ppdev {

// Opens and claims `path`, or with a null path the device the kernel has at
// `base` (base 0: the first at a standard address). The library sees the
// port at `base` (0: where the kernel has it; 0x378 for a named device).
// LPTBUS_OK with `services` filled in, or an LPTBUS_ERROR_* with its message
// recorded and nothing left open.
int open(OpenedPort &port, PortError &error, int base, const char *path, lptbus_platform &services);

// The open device and where the library sees it: "/dev/parport0 at 0x378".
void describe(const OpenedPort &port, char *text, int size);

// Releases and closes the device.
void close(OpenedPort &port);

}  // namespace lptbus::platform::ppdev

#endif
