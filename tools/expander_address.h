// PCF8574 sub-addresses and the address bytes they answer to on the wire.
#pragma once

namespace lptbus::tool {

inline constexpr int kSubAddressCount = 8;
inline constexpr int kMaxSubAddress = kSubAddressCount - 1;
inline constexpr int kMaxByte = 0xFF;
inline constexpr int kDisplaySubAddress = 0;  // the expander wired to the display

inline constexpr int kExpanderWriteBase = 0x70;
inline constexpr int kReadBit = 0x01;

constexpr int write_address(int sub_address)
{
    return kExpanderWriteBase + 2 * sub_address;
}

constexpr int read_address(int sub_address)
{
    return write_address(sub_address) | kReadBit;
}

}  // namespace lptbus::tool
