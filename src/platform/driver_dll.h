// A real port on Windows through a port-driver DLL of the inpout32 kind
// (inpout32.dll, inpoutx64.dll and their kin): a kernel driver opens the I/O
// space, and the DLL gives programs the port through two exports, Inp32 and
// Out32. Only the port's registers are reached through it: every other I/O
// address answers as a port with nothing behind it.
#pragma once

#if defined(_WIN32)

#include "platform/port_ways.h"

namespace lptbus::platform::driver_dll {

// The variable that names a host's own port driver, tried before the
// standard one.
inline constexpr const char *kEnvironmentName = "LPTBUS_PORT_DRIVER";

// The port driver a program of this width finds on the DLL search path.
#if defined(_WIN64)
inline constexpr const char *kStandardDriver = "inpoutx64.dll";
#else
inline constexpr const char *kStandardDriver = "inpout32.dll";
#endif

// Loads `name` (a file name the system searches for, or a path), or with
// NULL the first that serves of the DLL named by LPTBUS_PORT_DRIVER and the
// standard driver. LPTBUS_OK with `services` reaching the three registers of
// the port at `base` (of all three standard ports for base 0); else an
// LPTBUS_ERROR_* with a message that names every DLL tried and why it did
// not serve, and nothing left loaded.
int open(OpenedPort &port, PortError &error, int base, const char *name, lptbus_platform &services);

// Unloads the DLL.
void close(OpenedPort &port);

}  // namespace lptbus::platform::driver_dll

#endif
