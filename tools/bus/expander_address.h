// PCF8574 sub-addresses and the address bytes they answer to on the wire, as
// the library defines them, with the ranges the tool accepts.
#pragma once

#include "lcd/pins.h"
#include "pcf8574/address.h"

namespace lptbus::tool {

using pcf8574::kSubAddressCount;
using pcf8574::write_address;

inline constexpr int kMaxSubAddress = kSubAddressCount - 1;
inline constexpr int kMaxByte = 0xFF;
inline constexpr int kDisplaySubAddress = lcd::kDisplayExpander;

// 7-bit addresses: the PCF8574A answers at 0x38 + sub-address (its address
// byte is the library's 0x70 + 2 x sub-address); the PCF8574, the other part
// of the pair, at 0x20 + its address pins, which the library's sub-addresses
// do not reach.
inline constexpr int kFirstPcf8574A = write_address(0) >> 1;
inline constexpr int kFirstPcf8574 = 0x20;

}  // namespace lptbus::tool
