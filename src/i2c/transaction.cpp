#include "i2c/transaction.h"

#include "i2c/address_byte.h"
#include "i2c/clearing.h"
#include "i2c/steps.h"
#include "i2c/timing.h"

namespace lptbus::i2c {

using namespace timing;

Result Transaction::start(int address, bool read)
{
    if (!lines_) return Result::NoPort;
    const Result started = begun_ ? steps::start(*lines_) : steps::begin(*lines_);
    begun_ = true;
    if (started != Result::Ok) return started;
    lines_->port().write_control(port::kControlByteOut);  // INIT: the adapter's drivers on
    return send(address_byte(address, read));
}

Result Transaction::send(int byte, std::uint64_t not_before_ns)
{
    if (!lines_) return Result::NoPort;
    Lines &lines = *lines_;
    // SCL held low by us, after a START or a byte.
    for (int mask = steps::kMostSignificantBit; mask != 0; mask >>= 1) {
        lines.set_sda((byte & mask) != 0);
        lines.wait(kSetupData);
        if (steps::raise_scl(lines) == steps::kSclHeldLow) return Result::ClockTimeout;
        lines.pull_scl_low();
        lines.wait(kHoldData);
    }
    lines.wait(kHoldData);  // the last bit is held twice before the slave takes SDA
    lines.release_sda();    // the slave's turn: it pulls SDA low to acknowledge
    if (not_before_ns != 0) lines.port().idle_until(not_before_ns);
    lines.wait(kSetupData);
    int status = steps::raise_scl(lines);  // SDA is steady while SCL is high
    if (status == steps::kSclHeldLow) return Result::ClockTimeout;
    if (status == steps::kSclNotReadBack) status = lines.port().read_status();
    lines.pull_scl_low();
    lines.wait(kHoldData);
    return (status & port::kStatusSdaLow) != 0 ? Result::Ok : Result::Nack;
}

Received Transaction::receive(bool acknowledge)
{
    if (!lines_) return {Result::NoPort, 0};
    return steps::read_byte(*lines_, acknowledge);
}

Result Transaction::stop()
{
    if (!lines_) return Result::NoPort;
    return steps::stop(*lines_);
}

}  // namespace lptbus::i2c
