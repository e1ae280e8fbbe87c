// The services beneath one bus: I/O-port access, a short sleep, the console
// and the clock. The layers above reach the outside world through these and
// nothing else.
#pragma once

#include <cstdint>

#include "lptbus.h"
#include "platform/clock.h"

namespace lptbus::platform {

constexpr int kAddressMask = 0xFFFF;  // the x86 I/O space
constexpr int kByteMask = 0xFF;

// Stand-ins a bus holds until it first uses a service: the first call
// settles the process's defaults (platform/defaults below), puts them in the
// stand-ins' place and passes the call on. Their context is the Services
// they stand in for.
int first_port_read(void *services, int address);
void first_port_write(void *services, int address, int value);
void first_sleep_ms(void *services, int milliseconds);
void first_console_write(void *services, const char *text);
unsigned long long first_now_ns(void *services);

struct Services {
    lptbus_platform platform;  // every member set
    Clock clock;

    // One read of an I/O address (any int; its low 16 bits are used); the
    // byte read, 0..255.
    int port_read(int address) const
    {
        return platform.port_read(platform.context, address & kAddressMask) & kByteMask;
    }

    // One write of the low 8 bits of value to an I/O address (low 16 bits used).
    void port_write(int address, int value) const
    {
        platform.port_write(platform.context, address & kAddressMask, value & kByteMask);
    }

    // 0 gives up the rest of the time slice.
    void sleep_ms(int milliseconds) const { platform.sleep_ms(platform.context, milliseconds); }

    // Text for standard output.
    void console_write(const char *text) const { platform.console_write(platform.context, text); }

    // Nanoseconds from some fixed point; never goes back.
    std::uint64_t now_ns() const { return clock.now_ns(clock.context); }
};

// What a bus has before anything is installed: the stand-ins, for `self`.
// Constant, so that a bus made at load time runs no code of the library.
constexpr Services first_use(Services *self)
{
    return {{self, first_port_read, first_port_write, first_sleep_ms, first_console_write}, {first_now_ns, self}};
}

// Copies the host's services; NULL means the defaults. A NULL member is the
// default one for that job (the host's context stays with the others).
void install(Services &services, const lptbus_platform *host);

// A NULL function restores the default clock.
void install_clock(Services &services, ClockFunction now_ns, void *context);

// The defaults, settled now: the built-in services and the steady clock, or
// those of the bench the process was started on (platform/bench_environment.h).
// They are settled once per process, on the first call of a stand-in or of
// one of these.
Services defaults();
bool on_environment_bench();

}  // namespace lptbus::platform
