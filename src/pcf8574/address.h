// PCF8574-type 8-bit quasi-bidirectional I/O expanders, chosen by the
// sub-address 0..7 set on their three address pins.
#pragma once

namespace lptbus::pcf8574 {

// Address bytes on the wire: 0111 A2 A1 A0 and the direction bit. The fixed
// upper bits are those of the PCF8574A.
constexpr int kWriteAddressBase = 0x70;
constexpr int kReadAddressBase = 0x71;
constexpr int kSubAddressStep = 2;  // the sub-address sits above the direction bit

constexpr int write_address(int sub_address)
{
    return static_cast<int>(static_cast<unsigned>(kWriteAddressBase) +
                            static_cast<unsigned>(sub_address) * kSubAddressStep);
}

constexpr int read_address(int sub_address)
{
    return static_cast<int>(static_cast<unsigned>(kReadAddressBase) +
                            static_cast<unsigned>(sub_address) * kSubAddressStep);
}

}  // namespace lptbus::pcf8574
