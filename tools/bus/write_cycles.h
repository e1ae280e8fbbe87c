// The devices that may still be storing what the tool wrote to them. An
// EEPROM ignores its address for the whole of its write cycle (up to 5 ms for
// a 24C02) once a write to it ends: the next transfer that starts with such
// a device is tried again, a try a millisecond for LPTBUS_I2C_POLL_MS, as the
// library's lptbus_i2c_transfer_polled and Linux's at24 driver do. A device
// the tool has not written to, or that has answered since, gets one try.
#pragma once

#include <bitset>
#include <vector>

#include "bus/messages.h"
#include "lptbus.h"

namespace lptbus::tool {

class WriteCycles {
public:
    // The device at `address` was last left by a write: its address may go
    // unanswered a while.
    bool may_be_busy(int address) const;

    // What a transaction did: each message that went through leaves its
    // device written (a write with data) or answering (anything else), in
    // the order they went out.
    void note(const std::vector<BusMessage>& messages, const lptbus_i2c_result& result);

private:
    std::bitset<kHighestAddress + 1> written_;
};

}  // namespace lptbus::tool
