// The HD44780's side of the display link, whatever carries it: its two
// registers, a byte as two halves on DB7..DB4, the busy flag and address
// counter it reports, the address instruction and the reset by instruction.
// Both engines speak it: the classic lcd_ functions (lcd/link.h,
// lcd/display.h) and the streamed driver (lcd/stream.h, lcd/driver.h). The
// expander pins that carry it are the transport's (lcd/layout.h).
#pragma once

#include <array>
#include <cstdint>

#include "lcd/execution.h"
#include "lcd/instructions.h"

namespace lptbus::lcd::protocol {

// RS low: instructions written, busy flag and address counter read. RS high:
// display RAM, written or read.
enum class Register : std::uint8_t { Instruction, Data };

// In 4-bit mode a byte crosses as two halves on DB7..DB4, the high half
// first. The high half keeps the value's sign, as the classic functions
// shift it; only its low 4 bits reach the pins.
constexpr int kHalfBits = 4;
constexpr int kHalfMask = 0x0F;

constexpr int high_half(int value)
{
    return value >> kHalfBits;
}

constexpr int low_half(int value)
{
    return value & kHalfMask;
}

constexpr int join_halves(int high, int low)
{
    return (high << kHalfBits) | low;
}

// The status byte, read with RS low: the busy flag above the 7-bit address
// counter.
constexpr int kBusyFlag = 0x80;
constexpr int kAddressCounter = 0x7F;

constexpr bool busy(int status)
{
    return (status & kBusyFlag) != 0;
}

// Set DDRAM address. Only the low 8 bits reach the display, so only
// addresses 0..127 make the instruction.
constexpr int set_ddram_address(int address)
{
    return static_cast<int>(static_cast<unsigned>(kSetDdramAddress) + static_cast<unsigned>(address));
}

// The reset by instruction: three 8-bit function sets bring the display to
// 8-bit mode from any state (in 4-bit mode they land as the halves of one or
// two bytes), then the switch to 4-bit mode. Each half alone, with the time
// the display then takes.
struct ResetHalf {
    int half;
    std::uint64_t execution_ns;
};

inline constexpr std::array<ResetHalf, 4> kResetHalves = {{
    {kFunctionSet8BitHalf, execution::kFirstResyncNs},
    {kFunctionSet8BitHalf, execution::kSecondResyncNs},
    {kFunctionSet8BitHalf, execution::kSecondResyncNs},
    {kFunctionSet4BitHalf, execution::kInstructionNs},
}};

}  // namespace lptbus::lcd::protocol
