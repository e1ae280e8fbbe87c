// What the bus monitor saw during one call, held against what the call
// reported. A call that reports a transaction done must have put it on the
// wire as a logic analyser on the bus decodes it: a START, its address
// acknowledged, its bytes, a STOP. A START that a slave's SDA kept off the
// bus, or bytes that a slave's own bits answered, decode as nothing of the
// kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lptbus.h"
#include "sim/bus/bus_monitor.h"

namespace lptbus::fuzz {

// One address phase as the monitor decoded it: a START or repeated START,
// the address byte and its acknowledge, the bytes that followed, and whether
// a STOP ended it.
struct Phase {
    struct Byte {
        sim::BusEvent::Kind kind;  // DataWrite or DataRead
        std::uint8_t value;
        bool acknowledged;
    };
    std::uint8_t address_byte = 0;
    bool addressed = false;  // the address byte came, and was acknowledged
    std::vector<Byte> bytes;
    bool stopped = false;
};

class BusWitness {
public:
    // Keeps every event from here on; each call's are looked at alone.
    explicit BusWitness(sim::BusMonitor& monitor);

    void begin_call() { monitor_.clear(); }

    // Holds, or names the call and the promise, shows what the monitor saw
    // during the call, and aborts.
    void require(bool seen, const char* call, const char* promise) const;

    // The call's phases; the events before its first START (clock pulses
    // that freed the bus, the rest of a transaction a host left open) belong
    // to no phase.
    std::vector<Phase> phases() const;

    // The call ended with exactly these messages as one transaction: each
    // address acknowledged, every byte written acknowledged, every byte read
    // as the buffer holds it and acknowledged but the last, then a STOP. A
    // quick read may show the byte that was clocked out to free SDA.
    bool saw_transfer(std::span<const lptbus_i2c_msg> messages) const;

    // The call ended with one expander write of `data` to `address_byte`,
    // or one read that gave `pins` (any, when not given), acknowledged and
    // stopped.
    bool saw_expander_write(int address_byte, int data) const;
    bool saw_expander_read(int address_byte, std::optional<int> pins) const;

    // Every phase of the call went to the 7-bit `address`, acknowledged, with
    // every byte written acknowledged, and the last one stopped. With
    // last_only, only the call's last phase is held to that.
    bool saw_acknowledged(int address, bool last_only = false) const;

private:
    sim::BusMonitor& monitor_;
};

}  // namespace lptbus::fuzz
