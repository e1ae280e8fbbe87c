// How the display hangs on the expander at sub-address 0: one bit per pin.
#pragma once

#include <cstdint>

namespace lptbus::sim::wiring {

constexpr std::uint8_t kPinE = 0x01;          // P0
constexpr std::uint8_t kPinRW = 0x02;         // P1, 1 = read from the display
constexpr std::uint8_t kPinRS = 0x04;         // P2, 1 = data register
constexpr std::uint8_t kPinBacklight = 0x08;  // P3
constexpr std::uint8_t kPinsData = 0xF0;      // P4-P7 = DB4-DB7
constexpr int kDataShift = 4;
constexpr int kBacklightPin = 3;

}  // namespace lptbus::sim::wiring
