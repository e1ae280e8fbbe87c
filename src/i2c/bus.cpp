#include "i2c/bus.h"

#include "i2c/clearing.h"
#include "i2c/lines.h"
#include "i2c/steps.h"
#include "i2c/timing.h"

namespace lptbus::i2c {

namespace steps {

using namespace timing;

template <typename AnyLines>
Result start(AnyLines &lines)
{
    // Idle (both lines released), or SCL held low by us inside a transaction.
    lines.release_sda();  // SDA high before SCL rises: its fall is then a START
    lines.wait(kSetupData);
    const int status = raise_scl(lines);
    if (status == kSclHeldLow) return Result::ClockTimeout;
    const Result made = start_condition(lines);
    // A slave holding SDA low takes the fall for none of its business.
    return status != kSclNotReadBack && (status & port::kStatusSdaLow) != 0 ? Result::SdaHeld : made;
}

template <typename AnyLines>
Result start_condition(AnyLines &lines)
{
    // SCL and SDA high.
    lines.wait(kSetupStart);
    lines.pull_sda_low();  // SDA falls while SCL is high: START
    lines.wait(kHoldStart);
    lines.pull_scl_low();
    lines.wait(kHoldData);
    return Result::Ok;
}

template <typename AnyLines>
Result stop(AnyLines &lines)
{
    // SCL held low by us after a byte, or both lines released when idle.
    lines.pull_sda_low();
    lines.wait(kSetupData);
    if (raise_scl(lines) == kSclHeldLow) return Result::ClockTimeout;
    lines.wait(kSetupStop);
    lines.release_sda();  // SDA rises while SCL is high: STOP
    lines.wait(kBusFree);
    return Result::Ok;
}

template <typename AnyLines>
Result send_byte(AnyLines &lines, int byte)
{
    // SCL held low by us, after a START or a byte.
    lines.port().write_control(port::kControlByteOut);  // INIT: the adapter's drivers on
    for (int mask = kMostSignificantBit; mask != 0; mask >>= 1) {
        lines.set_sda((byte & mask) != 0);
        lines.wait(kSetupData);
        if (raise_scl(lines) == kSclHeldLow) return Result::ClockTimeout;
        lines.pull_scl_low();
        lines.wait(kHoldData);
    }
    lines.wait(kHoldData);  // the last bit is held twice before the slave takes SDA
    lines.release_sda();    // the slave's turn: it pulls SDA low to acknowledge
    lines.wait(kSetupData);
    if (raise_scl(lines) == kSclHeldLow) return Result::ClockTimeout;
    const bool acknowledged = !lines.sda_is_high();
    lines.pull_scl_low();
    lines.wait(kHoldData);
    return acknowledged ? Result::Ok : Result::Nack;
}

template <typename AnyLines>
Received read_byte(AnyLines &lines, bool acknowledge)
{
    // SCL held low by us, after the address byte or a byte read.
    lines.release_sda();  // the slave drives the data bits
    lines.wait(kSetupData);
    int value = 0;
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        if (raise_scl(lines) == kSclHeldLow) return {Result::ClockTimeout, 0};
        value = value * 2 + (lines.sda_is_high() ? 1 : 0);
        lines.pull_scl_low();
        lines.wait(kDataValid);
    }
    lines.set_sda(!acknowledge);  // ACK pulls SDA low; NACK leaves it, and the slave stops sending
    lines.wait(kSetupData);
    if (raise_scl(lines) == kSclHeldLow) return {Result::ClockTimeout, 0};
    lines.wait(kHigh);  // our acknowledge stays high a second tHIGH for the slave to see
    lines.pull_scl_low();
    lines.wait(kHoldData);
    lines.release_sda();
    lines.wait(kSetupData);
    return {Result::Ok, value};
}

template Result start(Lines &);
template Result start(UnpacedLines &);
template Result start_condition(Lines &);
template Result start_condition(UnpacedLines &);
template Result stop(Lines &);
template Result stop(UnpacedLines &);
template Result send_byte(Lines &, int);
template Result send_byte(UnpacedLines &, int);
template Received read_byte(Lines &, bool);
template Received read_byte(UnpacedLines &, bool);

}  // namespace steps

Result start(Master &master)
{
    return on_lines(master, Result::NoPort, [](auto &lines) { return steps::start(lines); });
}

Result begin(Master &master)
{
    return on_lines(master, Result::NoPort, [](auto &lines) { return steps::begin(lines); });
}

Result stop(Master &master)
{
    return on_lines(master, Result::NoPort, [](auto &lines) { return steps::stop(lines); });
}

Result release(Master &master)
{
    return on_lines(master, Result::NoPort, [](auto &lines) {
        lines.release_sda();
        lines.release_scl();
        lines.wait(timing::kBusFree);
        return Result::Ok;
    });
}

Result send_byte(Master &master, int byte)
{
    return on_lines(master, Result::NoPort, [byte](auto &lines) { return steps::send_byte(lines, byte); });
}

Received read_byte(Master &master, bool acknowledge)
{
    return on_lines(master, Received{Result::NoPort, 0},
                    [acknowledge](auto &lines) { return steps::read_byte(lines, acknowledge); });
}

bool sda_held_low(Master &master)
{
    return on_lines(master, false, [](auto &lines) { return !lines.sda_is_high(); });
}

}  // namespace lptbus::i2c
