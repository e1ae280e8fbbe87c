// One transaction that keeps the port's lines from byte to byte, for runs of
// bytes to one device at the bus's floor cost: the adapter's drivers are
// switched on once per transaction, and a sent byte's acknowledge is read in
// the same status read that sees its clock high.
#pragma once

#include <cstdint>
#include <optional>

#include "i2c/bus.h"
#include "i2c/lines.h"

namespace lptbus::i2c {

class Transaction {
public:
    // Takes the master's open port's lines; every step returns NoPort when
    // none is open.
    explicit Transaction(Master &master) : lines_(open_lines(master)) {}

    // START and the address byte: the 7-bit address and the direction bit.
    // The first START looks at the bus and frees it (i2c::begin); later ones
    // are repeated STARTs.
    Result start(int address, bool read);

    // Sends the low 8 bits of byte. With not_before_ns non-zero, the
    // acknowledge clock waits until the platform clock reads at least that:
    // a PCF8574 changes its pins on that clock, so the change comes no
    // sooner. SCL stays low meanwhile, which every slave tolerates.
    Result send(int byte, std::uint64_t not_before_ns = 0);

    // Receives a byte and answers ACK or NACK (for the last before a STOP).
    Received receive(bool acknowledge);

    // STOP.
    Result stop();

private:
    std::optional<Lines> lines_;
    bool begun_ = false;
};

}  // namespace lptbus::i2c
