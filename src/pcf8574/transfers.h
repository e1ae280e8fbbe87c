// One-byte transactions with a PCF8574-type expander, by sub-address.
#pragma once

#include "i2c/bus.h"
#include "pcf8574/address.h"

namespace lptbus::pcf8574 {

// START, the write address, the low 8 bits of `data`, STOP. Ok when both
// bytes were acknowledged. Otherwise the result of the byte that failed, and
// no STOP: the next START closes the transfer as a repeated START.
i2c::Result write(int sub_address, int data);

// START, the read address, one byte answered with NACK, STOP (always). The
// address byte's result; `pins` receives the pins when it was acknowledged,
// else 0 (0 too when a stuck clock cut the byte short).
i2c::Result read(int sub_address, int &pins);

}  // namespace lptbus::pcf8574
