// Bus recovery: clock pulses until a slave stuck in the middle of a byte lets
// SDA go, then a STOP to end the transaction it thought was going on.
#pragma once

#include "i2c/master.h"
#include "lptbus.h"

namespace lptbus::i2c {

// As lptbus_i2c_recover: fills `result` (which may be null) and returns
// LPTBUS_OK, LPTBUS_ERROR_SDA_HELD, LPTBUS_ERROR_TIMEOUT or
// LPTBUS_ERROR_NO_DEVICE.
// On the master's open port, or while none is open on the first of the
// selector's ports whose adapter answers.
int recover(Master &master, int selector, lptbus_i2c_recovery *result);

}  // namespace lptbus::i2c
