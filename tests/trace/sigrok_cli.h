// sigrok's I2C decoder, run by sigrok-cli on a VCD file.
#pragma once

#include <string>

namespace lptbus::test {

bool sigrok_installed();

// The decoder's address/data row, one annotation per line, in the bus
// monitor's sigrok_text() form ("Start", "Address write: 50", "ACK", ...).
// The decoder also annotates the R/W bit on its own as "Read" or "Write";
// those lines are left out.
std::string sigrok_decode(const std::string& vcd_path);

}  // namespace lptbus::test
