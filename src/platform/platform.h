// The services beneath every layer: I/O-port access, a short sleep and the
// console. The layers above call these and nothing else of the outside world.
#pragma once

#include "lptbus.h"

namespace lptbus::platform {

// The services in use now, every member set: the host's where it installed
// one, the built-in ones elsewhere. Read inline on every port access.
extern lptbus_platform active;

constexpr int kAddressMask = 0xFFFF;  // the x86 I/O space
constexpr int kByteMask = 0xFF;

// One read of an I/O address (any int; its low 16 bits are used); the byte
// read, 0..255.
inline int port_read(int address)
{
    return active.port_read(active.context, address & kAddressMask) & kByteMask;
}

// One write of the low 8 bits of value to an I/O address (low 16 bits used).
inline void port_write(int address, int value)
{
    active.port_write(active.context, address & kAddressMask, value & kByteMask);
}

// Sleeps; 0 gives up the rest of the time slice.
inline void sleep_ms(int milliseconds)
{
    active.sleep_ms(active.context, milliseconds);
}

// Text for standard output.
inline void console_write(const char *text)
{
    active.console_write(active.context, text);
}

// The services in use now, every member set.
inline const lptbus_platform &installed()
{
    return active;
}

// Copies the host's services; NULL, or a NULL member, means the default one.
void install(const lptbus_platform *host);

// The default services are the built-in ones, or those of the bench the
// process was started on (platform/bench_environment.h): settled once, on
// the first call of a default service or of this.
void settle_defaults();
bool on_environment_bench();

}  // namespace lptbus::platform
