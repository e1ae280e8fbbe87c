#include "i2c/clearing.h"

#include "i2c/steps.h"
#include "i2c/timing.h"

namespace lptbus::i2c::steps {

template <typename AnyLines>
void clock_out(AnyLines &lines, lptbus_i2c_recovery &found)
{
    while (found.released == 0 && found.clocks < LPTBUS_RECOVERY_CLOCKS) {
        ++found.clocks;
        // SCL high, SDA released but held low: one more bit for the slave.
        lines.pull_scl_low();
        lines.wait(timing::kLow);
        if (raise_scl(lines) == kSclHeldLow) {
            found.state = LPTBUS_BUS_SCL_HELD;
            return;
        }
        if (lines.sda_is_high()) found.released = found.clocks;
    }
    if (found.released == 0) {
        found.state = LPTBUS_BUS_SDA_HELD;
        return;
    }

    // SCL and SDA high. SDA may only fall for the STOP while SCL is low.
    lines.pull_scl_low();
    lines.wait(timing::kHoldData);
    if (stop(lines) == Result::ClockTimeout) {
        lines.release_sda();
        found.state = LPTBUS_BUS_SCL_HELD;
        return;
    }
    found.state = lines.sda_is_high() ? LPTBUS_BUS_FREED : LPTBUS_BUS_SDA_HELD;
}

template <typename AnyLines>
Result begin(AnyLines &lines)
{
    // Idle, as far as we know: SDA released before SCL, as for any START.
    lines.release_sda();
    lines.wait(timing::kSetupData);
    const int status = raise_scl(lines);
    if (status == kSclHeldLow) return Result::ClockTimeout;
    // The status that saw SCL high shows SDA too; without the read-back it
    // takes a read of its own.
    const bool sda_high = status == kSclNotReadBack ? lines.sda_is_high() : (status & port::kStatusSdaLow) == 0;
    if (!sda_high) {
        lptbus_i2c_recovery found{lines.port().base(), LPTBUS_BUS_FREE, 0, 0};
        clock_out(lines, found);
        if (found.state == LPTBUS_BUS_SCL_HELD) return Result::ClockTimeout;
        if (found.state != LPTBUS_BUS_FREED) return Result::SdaHeld;
    }
    // SCL and SDA high: the bus is free.
    return start_condition(lines);
}

template void clock_out(Lines &, lptbus_i2c_recovery &);
template void clock_out(UnpacedLines &, lptbus_i2c_recovery &);
template Result begin(Lines &);
template Result begin(UnpacedLines &);

}  // namespace lptbus::i2c::steps
