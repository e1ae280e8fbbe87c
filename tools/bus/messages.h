// Messages to any 7-bit address, as the i2c-tools-style commands build
// them, and what the tool says when the bus refuses one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lptbus.h"

namespace lptbus::tool {

inline constexpr int kHighestAddress = LPTBUS_I2C_ADDRESS_MAX;
// 0x00-0x07 and 0x78-0x7F are reserved (general call, CBUS, 10-bit
// addressing ...); the i2c-tools reach devices at the rest.
inline constexpr int kFirstUsualAddress = 0x08;
inline constexpr int kLastUsualAddress = 0x77;

struct BusMessage {
    int address = 0;
    bool read = false;
    std::vector<unsigned char> bytes;  // to send, or room for the bytes read
};

class WriteCycles;

// Sends the messages as one transaction (lptbus_i2c_transfer); the result.
// A first device that may still be in its write cycle is polled through it
// (lptbus_i2c_transfer_polled); `cycles` learns what was written.
lptbus_i2c_result send_messages(std::vector<BusMessage>& messages, WriteCycles& cycles);

// The same, and a ToolError when the bus refused: exit 1 with a sentence
// naming the address and the byte for a missing acknowledge or a clock
// timeout, exit 2 for what the library would not send.
void transfer_or_fail(std::vector<BusMessage>& messages, WriteCycles& cycles);

// The sentence for a failed result, e.g. "no device answered at 0x50".
std::string failure_text(const std::vector<BusMessage>& messages, const lptbus_i2c_result& result);

}  // namespace lptbus::tool
