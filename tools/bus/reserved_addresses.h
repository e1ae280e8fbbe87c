// The 7-bit addresses that name no device: the I2C bus keeps 0x00-0x07 and
// 0x78-0x7F for the general call, START byte, CBUS, other bus formats,
// high-speed master codes, 10-bit addressing and device IDs. A write there
// reaches every device that listens for the general call, or a device that
// reads it as the start of something else.
#pragma once

#include <string>
#include <string_view>

#include "bus/messages.h"

namespace lptbus::tool {

inline bool reserved_address(int address)
{
    return address < kFirstUsualAddress || address > kLastUsualAddress;
}

// What the bus keeps a reserved address for: "the general call".
std::string reserved_use(int address);

// "address 0x00 is reserved (the general call), not a device's: lptbus sends
// nothing there".
std::string reserved_refusal(int address);

// A number typed as 0x.. hex (or 0X..), which the i2c-tools' habit gives
// addresses, rather than in decimal, which lptbus gives sub-addresses and
// i2c-tools bus numbers.
bool typed_in_hex(std::string_view word);

// A number typed in decimal digits alone.
bool typed_in_decimal(std::string_view word);

}  // namespace lptbus::tool
