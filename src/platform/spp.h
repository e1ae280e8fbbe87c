// The standard PC parallel port (SPP register layout) as the hardware defines
// it: where its three registers sit, the control bit that turns the data lines
// around, and the three addresses a PC gives its ports. What the I2C adapter
// does with the bits is the port layer's business (port/registers.h).
#pragma once

#include <array>

namespace lptbus::spp {

// Register offsets from the port's base address.
constexpr int kDataOffset = 0;
constexpr int kStatusOffset = 1;
constexpr int kControlOffset = 2;
constexpr int kRegisterCount = 3;

// Control register bit 5: 1 turns the data lines into inputs (a bidirectional
// port); it has no pin of its own.
constexpr int kControlDirection = 0x20;

// The three standard port addresses.
constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLptMono = 0x3BC;  // the port on old monochrome display cards
inline constexpr std::array kStandardPorts = {kLpt1, kLpt2, kLptMono};

}  // namespace lptbus::spp

namespace lptbus::spp {

constexpr bool is_standard_port(int base)
{
    for (const int port : kStandardPorts) {
        if (port == base) return true;
    }
    return false;
}

}  // namespace lptbus::spp
