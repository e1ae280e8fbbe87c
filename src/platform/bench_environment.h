// A process started under `lptbus sim --` finds LPTBUS_BENCH in its
// environment: the options of a virtual bench to run on instead of the
// machine's ports. The bench library (liblptbus_bench) builds it and hands
// back its services and clock, which then stand where the built-in ones
// would. A set-uid or set-gid program never sees the variable, and a process
// without it is not touched.
#pragma once

#include "lptbus.h"
#include "platform/clock.h"

namespace lptbus::platform {

// False when the variable is not set (or not to be trusted). Else true with
// the bench's services and clock; when the bench cannot be had (options that
// describe no bench, a file it cannot write, LPTBUS_BENCH_LIBRARY naming
// anything but the bench library), says why on stderr and gives services
// that touch no port (reads 0xFF), and the built-in clock: never another
// bench than the one asked for.
bool bench_from_environment(lptbus_platform &services, Clock &bench_clock);

}  // namespace lptbus::platform
