// The adapter's use of the parallel port's registers, as the tool needs them
// to look at a port the library's probe turned down.
#pragma once

namespace lptbus::tool::adapter {

// Register offsets from the port's base address.
inline constexpr int kDataOffset = 0;
inline constexpr int kStatusOffset = 1;
inline constexpr int kControlOffset = 2;

// Data register: open-collector drivers, 1 pulls the line low.
inline constexpr int kDataReleased = 0x00;
inline constexpr int kDataSclLow = 0x01;

// Status register inputs.
inline constexpr int kStatusSclLow = 0x08;
inline constexpr int kStatusLoopback = 0x10;  // follows control SELECT IN
inline constexpr int kStatusSdaLow = 0x40;

// Control bytes: AUTOFEED alone (idle), and with SELECT IN set.
inline constexpr int kControlIdle = 0x02;
inline constexpr int kControlLoopbackSet = 0x0A;

}  // namespace lptbus::tool::adapter
