// Freeing a bus whose SDA a slave holds low. A slave reset or interrupted
// while it sent a byte, or one that a stray byte addressed for a read, drives
// its bits out on every clock until its byte and acknowledge are done, and
// while it drives a 0 no START can be made. Clock pulses with SDA released
// let it finish; a STOP then ends the transaction it thought was going on.
#pragma once

#include "i2c/bus.h"
#include "i2c/lines.h"
#include "lptbus.h"

namespace lptbus::i2c::steps {

// Expects SCL high, SDA released but read low. Pulses SCL until SDA reads
// high, at most LPTBUS_RECOVERY_CLOCKS times, then makes a STOP; fills the
// state, clocks and released of `found`. Leaves both lines released.
template <typename AnyLines>
void clock_out(AnyLines &lines, lptbus_i2c_recovery &found);

// i2c::begin on lines already taken.
template <typename AnyLines>
Result begin(AnyLines &lines);

}  // namespace lptbus::i2c::steps
