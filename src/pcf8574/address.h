// How a PCF8574-type expander is addressed: by the sub-address 0..7 set on
// its three address pins.
#pragma once

namespace lptbus::pcf8574 {

constexpr int kSubAddressCount = 8;

// Address bytes on the wire: 0111 A2 A1 A0 and the direction bit. The fixed
// upper bits are those of the PCF8574A.
constexpr int kWriteAddressBase = 0x70;
constexpr int kReadAddressBase = 0x71;
constexpr int kSubAddressStep = 2;  // the sub-address sits above the direction bit

// No range check: the low 8 bits of the sum go on the wire, so sub-address 8
// gives 0x80 and -1 gives 0x6E.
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
