// Message-list transfers to any 7-bit address: each message a read or a
// write, joined by repeated STARTs and ended by one STOP. Built on the four
// bus operations of i2c/bus.h.
#pragma once

#include "i2c/bus.h"
#include "lptbus.h"

namespace lptbus::i2c {

constexpr int kHighestAddress = 0x7F;   // 7-bit addresses
constexpr int kLongestMessage = 0xFFFF; // lptbus_i2c_msg::len is 16 bits

// The public result code of a failed bus operation: `nack_code` for a byte
// that was not acknowledged (the address's or a data byte's code), LPTBUS_OK
// for a success.
int status_of(Result result, int nack_code);

// Checks the list, then sends it as one transaction; fills `where` (which
// may be null). Returns LPTBUS_OK or one of the LPTBUS_ERROR_ codes the
// public header lists for lptbus_i2c_transfer.
int transfer(const lptbus_i2c_msg *messages, int count, lptbus_i2c_result *where);

}  // namespace lptbus::i2c
