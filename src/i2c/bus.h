// The I2C master's four bus operations, as the layers above build their
// transactions from them. A transaction is start(), one or more byte
// transfers, stop(); start() inside a transaction is a repeated START.
#pragma once

#include <cstdint>

#include "i2c/master.h"

namespace lptbus::i2c {

// What became of one bus operation.
enum class Result : std::uint8_t {
    Ok,            // done; for a sent byte: the slave acknowledged it
    Nack,          // a sent byte found SDA high in the ninth clock
    ClockTimeout,  // a slave held SCL low past the wait bound; the operation stopped there
    NoPort,        // no port open: nothing reached the port
    SdaHeld,       // a START found SDA held low by a slave: no START reached the bus
};

struct Received {
    Result result;  // Ok, ClockTimeout or NoPort
    int byte;       // 0..255 when Ok, else 0
};

// START. Leaves SCL and SDA pulled low. SdaHeld when, with SCL read back
// high, SDA read low: a slave still sending holds it, the fall of SDA is no
// START, and no slave hears what follows. The steps are made all the same.
Result start(Master &master);

// The first START of a transaction, on a bus that must be free: both lines
// released and read. A slave that still holds SDA low gets clock pulses
// until it lets go and a STOP (at most nine, as lptbus_i2c_recover gives);
// SdaHeld when it never does, ClockTimeout when SCL stays low. Leaves SCL and
// SDA pulled low after the START.
Result begin(Master &master);

// STOP. Leaves both lines released.
Result stop(Master &master);

// Lets go of both lines without a condition: for a transaction whose STOP
// found SCL held low, so that nothing of ours stays on the bus. With SCL
// low, SDA rising is no STOP.
Result release(Master &master);

// Sends the low 8 bits of `byte`, most significant first, and reads the
// slave's acknowledge. Expects SCL held low (after a START or a byte); leaves
// it so, with SDA released, whatever the acknowledge.
Result send_byte(Master &master, int byte);

// Receives a byte and answers it with ACK or NACK. Expects SCL held low;
// leaves it so, with SDA released.
Received read_byte(Master &master, bool acknowledge);

// One read of SDA while we hold SCL low: whether a slave is pulling it low
// (false when no port is open).
bool sda_held_low(Master &master);

// The four bus operations on the default bus, the one the classic
// functions drive.
Result start();
Result stop();
Result send_byte(int byte);
Received read_byte(bool acknowledge);

}  // namespace lptbus::i2c
