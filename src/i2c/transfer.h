// Message-list transfers to any 7-bit address: each message a read or a
// write, joined by repeated STARTs and ended by one STOP. Built on the four
// bus operations of i2c/bus.h.
#pragma once

#include "i2c/bus.h"
#include "lptbus.h"

namespace lptbus::i2c {

constexpr int kHighestAddress = LPTBUS_I2C_ADDRESS_MAX;
constexpr int kLongestMessage = LPTBUS_I2C_LENGTH_MAX;

// The public result code of a failed bus operation: `nack_code` for a byte
// that was not acknowledged (the address's or a data byte's code), LPTBUS_OK
// for a success.
int status_of(Result result, int nack_code);

// Checks the list, then sends it as one transaction; fills `where` (which
// may be null). Returns LPTBUS_OK or one of the LPTBUS_ERROR_ codes the
// public header lists for lptbus_i2c_transfer.
int transfer(Master &master, const lptbus_i2c_msg *messages, int count, lptbus_i2c_result *where);

// transfer(), tried again while the first message's address goes unanswered,
// as lptbus_i2c_transfer_polled describes.
int transfer_polled(Master &master, const lptbus_i2c_msg *messages, int count, lptbus_i2c_result *where,
                    int timeout_ms);

}  // namespace lptbus::i2c
