// Opening a bus's real port: the way in installs its services as the bus's
// platform, and closing puts back the services that were there before. A
// failed open installs port services that refuse, until the next open,
// close or lptbus_set_platform.
#pragma once

#include "lptbus.h"
#include "platform/port_error.h"
#include "platform/port_ways.h"
#include "platform/services.h"

namespace lptbus::platform {

inline constexpr int kPortNameCapacity = 300;

// How a bus's port was opened, and why the last open failed.
struct Opening {
    const Way *way = nullptr;  // nothing opened by a way
    bool refusing = false;     // a failed open left services that refuse
    lptbus_platform before{};  // the services to put back on closing
    OpenedPort port;
    PortError error{};
    char name[kPortNameCapacity] = "";  // the port as last described
};

// Each returns LPTBUS_OK or a code, with the message in opening.error; a
// message names `call`. An open closes what the bus had open first, and a
// process started on a bench opens the bench, whichever way it asks for.

// One way: `name` is the device or the DLL for the ways that take one.
int open_way(Opening &opening, Services &services, const Way &way, const char *call, int base, const char *name);

// The one call a host makes: on Linux ppdev, else direct I/O where ppdev has
// no port; on Windows the port-driver DLL the search finds.
int open_any(Opening &opening, Services &services, const char *call, int base);

// Gives the port back and puts back the services that were there before
// (after a failed open too, unless the host installed services of its own
// since). Nothing when nothing is open.
void close(Opening &opening, Services &services);

// The port open now, for messages; "" when none is.
const char *describe(Opening &opening);

}  // namespace lptbus::platform
