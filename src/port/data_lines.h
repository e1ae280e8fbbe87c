// The eight data lines as a whole byte, out and (on a bidirectional port) in.
#pragma once

#include "port/open_port.h"

namespace lptbus::port {

// Control 0x07, then the byte on the data lines.
void write_data_lines(const Registers &port, int byte);

// Turns the data lines to input, reads them inside a pulse on AUTOFEED and
// turns them back to output; the byte read.
int read_data_lines(const Registers &port);

}  // namespace lptbus::port
