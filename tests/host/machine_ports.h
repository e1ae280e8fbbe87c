// Whether this machine could reach a real parallel port. Tests that expect
// the refusals of a machine without one skip, saying why, rather than touch
// real hardware where a port is there.
#pragma once

#include <string>

namespace lptbus::test {

// The errno with which ioperm refuses the registers of the port at `base`;
// 0 when it grants them (they are given back at once, untouched), -1 on a
// processor without I/O ports.
int ioperm_refusal(int base);

// A parallel port the kernel lists, or a /dev/parportN node; empty if none.
std::string parport_on_this_machine();

}  // namespace lptbus::test
