// The I2C master on one bus: the port the adapter sits on, and whether the
// master reads SCL back after it releases the line. A slave may hold SCL low
// to slow the master down (clock stretching); the master then waits for it.
// On a bus where no device ever stretches the clock (a PCF8574, a display
// backpack) the read-back only costs a port access per bit, and the host may
// turn it off.
#pragma once

#include "port/port_state.h"

namespace lptbus::i2c {

struct Master {
    port::Port port;
    bool scl_read_back = true;  // true at load: SCL is read back after every release
};

}  // namespace lptbus::i2c
