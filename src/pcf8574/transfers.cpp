#include "pcf8574/transfers.h"

#include "i2c/lines.h"
#include "i2c/steps.h"

namespace lptbus::pcf8574 {

// Each transfer takes the lines once, for the whole transaction.
//
// A START cut short by a stuck clock is not looked at here: the address byte
// meets the same clock and reports it. A START that a slave's SDA kept off
// the bus is: its bytes reach nobody, whatever the ninth clocks read, so the
// transfer runs its course and then reports it.

i2c::Result write(i2c::Master &master, int sub_address, int data)
{
    return i2c::on_lines(master, i2c::Result::NoPort, [=](auto &lines) {
        const bool started = i2c::steps::start(lines) != i2c::Result::SdaHeld;
        const i2c::Result address = i2c::steps::send_byte(lines, write_address(sub_address));
        if (address != i2c::Result::Ok) return address;
        const i2c::Result sent = i2c::steps::send_byte(lines, data);
        if (sent != i2c::Result::Ok) return sent;
        i2c::steps::stop(lines);
        return started ? i2c::Result::Ok : i2c::Result::SdaHeld;
    });
}

i2c::Result read(i2c::Master &master, int sub_address, int &pins)
{
    pins = 0;
    return i2c::on_lines(master, i2c::Result::NoPort, [=, &pins](auto &lines) {
        const bool started = i2c::steps::start(lines) != i2c::Result::SdaHeld;
        i2c::Result result = i2c::steps::send_byte(lines, read_address(sub_address));
        if (result == i2c::Result::Ok) {
            constexpr bool kNack = false;  // the only byte of the read is its last
            const i2c::Received received = i2c::steps::read_byte(lines, kNack);
            result = received.result;
            if (result == i2c::Result::Ok && started) pins = received.byte;
        }
        i2c::steps::stop(lines);
        return result == i2c::Result::Ok && !started ? i2c::Result::SdaHeld : result;
    });
}

}  // namespace lptbus::pcf8574
