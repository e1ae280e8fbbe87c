// One-byte transactions with a PCF8574-type expander, by sub-address.
#pragma once

#include "i2c/bus.h"
#include "pcf8574/address.h"

namespace lptbus::pcf8574 {

// START, the write address, the low 8 bits of `data`, STOP. Ok when both
// bytes were acknowledged. Otherwise the result of the byte that failed, and
// no STOP: the next START closes the transfer as a repeated START. SdaHeld
// when both bytes read acknowledged but the START never reached the bus.
i2c::Result write(i2c::Master &master, int sub_address, int data);

// START, the read address, one byte answered with NACK, STOP (always). The
// address byte's result, or the data byte's when a clock held past the
// stretch bound cut it short: a byte that was never clocked in is no answer;
// SdaHeld where both went through but the START never reached the bus.
// `pins` receives the pins when both went through, else 0.
i2c::Result read(i2c::Master &master, int sub_address, int &pins);

}  // namespace lptbus::pcf8574
