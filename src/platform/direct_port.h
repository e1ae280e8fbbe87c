// A real port through the x86 `in`/`out` instructions, after the kernel has
// granted the process those I/O addresses with ioperm (root, or the
// CAP_SYS_RAWIO capability). Only the granted registers are reached: every
// other I/O address answers as a port with nothing behind it.
#pragma once

#if defined(__linux__)

#include "platform/port_ways.h"

namespace lptbus::platform::direct {

// Asks for the three registers of the port at `base`, or of all three
// standard ports for base 0. LPTBUS_OK with `services` filled in, or an
// LPTBUS_ERROR_* with its message recorded and nothing left granted.
int open(OpenedPort &port, PortError &error, int base, const char *unused, lptbus_platform &services);

// The ports granted: "direct I/O at 0x378, 0x278 and 0x3BC".
void describe(const OpenedPort &port, char *text, int size);

// Gives the addresses back, unless another bus of the process still uses
// them: the kernel grants them to the process, not to a bus.
void close(OpenedPort &port);

}  // namespace lptbus::platform::direct

#endif
