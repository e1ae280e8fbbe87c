// One I2C transaction with a display's expander, carrying instructions,
// characters and reads as the display's timing allows: each half byte is E
// high then E low in consecutive expander bytes, RS and R/W are settled in a
// byte of their own before E rises, and a byte's first half waits (on the
// bus, by the clock) until the display has finished the last one.
#pragma once

#include <cstdint>

#include "i2c/transaction.h"
#include "lcd/layout.h"
#include "lcd/protocol.h"
#include "lptbus.h"

namespace lptbus::lcd {

using protocol::Register;

class Stream {
public:
    // START and the expander's write address, on the master's bus.
    Stream(i2c::Master &master, lptbus_lcd &lcd);

    // The pins with E low and the display untouched: R/W low, RS low, the
    // data lines as they were, the backlight as the lcd says.
    void pins_only();

    // A half alone, as the display takes it in 8-bit mode, then
    // `execution_ns` of work.
    void half(int nibble, std::uint64_t execution_ns);

    // A byte as two halves, high first, then `execution_ns` of work.
    void write(Register target, int byte, std::uint64_t execution_ns);
    void instruction(int byte, std::uint64_t execution_ns) { write(Register::Instruction, byte, execution_ns); }

    // A byte read as two halves (a data read then takes `execution_ns`); -1
    // once the transaction has failed.
    int read(Register source, std::uint64_t execution_ns);

    // The busy flag and address counter once the flag reads clear; -1 and
    // LPTBUS_ERROR_TIMEOUT when it stays set.
    int idle_status();

    // STOP; LPTBUS_OK or the first failure.
    int finish();

    bool failed() const { return status_ != LPTBUS_OK; }

private:
    int backlight_pin() const { return lcd_.backlight != 0 ? masks_.backlight() : 0; }
    int control_pins(Register target, bool read) const;
    void put(int pins, std::uint64_t not_before_ns = 0);
    void settle(int pins);
    void pulse(int control, int nibble, std::uint64_t latch_not_before_ns);
    int read_half(int control, std::uint64_t rise_not_before_ns);
    void executes(std::uint64_t execution_ns);
    void fail(i2c::Result result, int nack_code);

    const platform::Services &services_;
    lptbus_lcd &lcd_;
    PinMasks masks_;
    i2c::Transaction bus_;
    int status_ = LPTBUS_OK;
};

}  // namespace lptbus::lcd
