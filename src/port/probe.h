// Finding the adapter, and the choice of port. The adapter loops control
// SELECT IN back to status SELECT; a port that follows both a set and a
// clear, with SDA released and a status register that does not read all
// zeros, has the adapter on it.
#pragma once

#include "lptbus.h"
#include "port/open_port.h"

namespace lptbus::port {

// The classic probe on one port of the bus: the first status byte when the
// adapter answered, else 0. Either way both bus lines are released (the
// drivers' copy is 0 when it is the bus's open port).
int probe(Port &bus, const Registers &port);

// Tries the selector's candidates in order; the first on which the probe
// passes becomes the bus's open port. A named port's control byte is saved
// first, for restore_control(). The port address, or 0 (no port open).
int open(Port &bus, int selector);

// Writes back the control byte saved when a port was last named.
void restore_control(const Port &bus, const Registers &port);

// What the probe sees on one port, without opening it: both lines released,
// SELECT IN cleared, the status read, then the loop-back set and cleared with
// the probe's settle time. Leaves control at idle and data released.
lptbus_port_report report(Port &bus, int base);

}  // namespace lptbus::port
