// The real parallel port while Python drives it: opened with the library's
// one call (ppdev, then direct I/O), with the guarded services in front.
#pragma once

#include <string>

namespace lptbus::python {

struct PortOpening {
    int code = 0;       // LPTBUS_OK or the library's negative code
    std::string reason; // the library's message when the open failed
};

// Both with the library's lock held. An open while one is open closes it
// first; close does nothing when no port is open.
PortOpening open_real_port(int base);
void close_real_port();
bool real_port_open();

// Opens the real port for a host that calls the classic functions with no
// bench attached and no bus open, so that they never run on port
// instructions the process may not use. Lock held, as above.
PortOpening ensure_port();

// Raises PortAccessError, or AdapterNotFound when no port exists at all.
// Needs the interpreter's lock.
[[noreturn]] void raise_port_error(const PortOpening& opening);

}  // namespace lptbus::python
