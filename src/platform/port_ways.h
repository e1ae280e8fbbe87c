// The ways into a real port, as data: one record each for ppdev, direct I/O,
// a port-driver DLL and the bench the process was started on, and what a way
// holds while its port is open. platform/port_opening.h opens and closes
// them for a bus.
#pragma once

#include "lptbus.h"
#include "platform/port_error.h"
#include "platform/port_window.h"

namespace lptbus::platform {

inline constexpr int kDeviceNameCapacity = 256;

// What an open way holds: the context of the port services it gives.
struct OpenedPort {
    PortWindow window;                      // the registers let through
    int fd = -1;                            // ppdev: the device, claimed
    int seen_at = 0;                        // ppdev: where the library sees the port
    bool data_input = false;                // ppdev: the direction bit as last written
    char device[kDeviceNameCapacity] = "";  // ppdev: the device's name
    void *library = nullptr;                // a port-driver DLL
#if defined(_WIN32)
    short(__stdcall *inp)(short address) = nullptr;  // its port functions
    void(__stdcall *out)(short address, short value) = nullptr;
#endif
};

struct Way {
    // How a message names it where the system has no such way.
    const char *what;
    // The refusal of an empty name, after the call's own name; null for a
    // way that takes no name.
    const char *empty_name;
    // Opens the port at `base` (0: whichever the way finds, see lptbus.h),
    // or the one `name` names, and fills `services`, whose context is
    // `port`. LPTBUS_OK, or a code with its message recorded and nothing
    // left open. Null where this system has no such way.
    int (*open)(OpenedPort &port, PortError &error, int base, const char *name, lptbus_platform &services);
    // The port as lptbus_port_name tells it.
    void (*describe)(const OpenedPort &port, char *text, int size);
    // Gives the port back.
    void (*close)(OpenedPort &port);
};

extern const Way kPpdevWay;
extern const Way kDirectWay;
extern const Way kDriverDllWay;
// The bench the process was started on (LPTBUS_BENCH): every way asked for
// opens it instead.
extern const Way kBenchWay;

}  // namespace lptbus::platform
