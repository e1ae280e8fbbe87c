// The bus master's steps on lines already taken: the four bus operations of
// i2c/bus.h run these on the open port's lines, and a transaction that keeps
// its lines from byte to byte (i2c/transaction.h) runs them on its own.
#pragma once

#include "i2c/bus.h"
#include "i2c/lines.h"
#include "i2c/timing.h"
#include "lptbus.h"

namespace lptbus::i2c::steps {

// A slave may hold SCL low to slow us down. A status register whose SCL bit
// never clears (no adapter, a shorted line) must not hang the caller: after
// this many reads that all found SCL low we give up.
constexpr int kSclWaitLimit = LPTBUS_SCL_WAIT_READS;

constexpr int kMostSignificantBit = 0x80;
constexpr int kBitsPerByte = 8;
constexpr int kSclHeldLow = -1;
constexpr int kSclNotReadBack = -2;

// Releases SCL, waits tHIGH, then reads the status until SCL reads high: the
// status byte that found it high, or kSclHeldLow when a slave kept it low
// past the bound. With clock stretching not honoured nothing is read:
// kSclNotReadBack, and the clock is taken to be high.
template <typename AnyLines>
[[nodiscard]] int raise_scl(AnyLines &lines)
{
    lines.release_scl();
    lines.wait(timing::kHigh);
    if (!lines.reads_scl_back()) return kSclNotReadBack;
    for (int reads = 0; reads < kSclWaitLimit; ++reads) {
        const int status = lines.port().read_status();
        if ((status & port::kStatusSclLow) == 0) return status;
    }
    return kSclHeldLow;
}

// The steps of the four bus operations (i2c/bus.h), on Lines or UnpacedLines.
template <typename AnyLines>
Result start(AnyLines &lines);
// The START itself, on a bus whose lines both read high.
template <typename AnyLines>
Result start_condition(AnyLines &lines);
template <typename AnyLines>
Result stop(AnyLines &lines);
template <typename AnyLines>
Result send_byte(AnyLines &lines, int byte);
template <typename AnyLines>
Received read_byte(AnyLines &lines, bool acknowledge);

}  // namespace lptbus::i2c::steps
