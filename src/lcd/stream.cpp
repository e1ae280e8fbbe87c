#include "lcd/stream.h"

#include "i2c/transfer.h"
#include "lcd/execution.h"

namespace lptbus::lcd {
namespace {

constexpr bool kRead = true;
constexpr bool kWrite = false;
constexpr bool kNack = false;  // the one byte of a pin read is its last
constexpr int kUnknownPins = -1;
using execution::kBusyTries;

// A ready time further ahead than any execution belongs to another clock
// (the host changed it): wait no longer than the longest execution.
constexpr std::uint64_t kLongestWaitNs = execution::kFirstResyncNs + execution::kExpanderOutputValidNs;

}  // namespace

Stream::Stream(i2c::Master &master, lptbus_lcd &lcd)
    : services_(master.port.services), lcd_(lcd), masks_(lcd.pins), bus_(master)
{
    const std::uint64_t now = services_.now_ns();
    if (lcd_.ready_ns > now + kLongestWaitNs) lcd_.ready_ns = now + kLongestWaitNs;
    const i2c::Result addressed = bus_.start(lcd_.address, kWrite);
    if (addressed != i2c::Result::Ok) fail(addressed, LPTBUS_ERROR_NACK_ADDRESS);
}

int Stream::control_pins(Register target, bool read) const
{
    return (target == Register::Data ? masks_.rs() : 0) | (read ? masks_.rw() : 0);
}

void Stream::fail(i2c::Result result, int nack_code)
{
    lcd_.latched = kUnknownPins;
    if (status_ != LPTBUS_OK) return;
    status_ = i2c::status_of(result, nack_code);
}

void Stream::put(int pins, std::uint64_t not_before_ns)
{
    if (failed()) return;
    const i2c::Result sent = bus_.send(pins, not_before_ns);
    if (sent != i2c::Result::Ok) return fail(sent, LPTBUS_ERROR_NACK_DATA);
    lcd_.latched = pins;
}

// RS and R/W need their set-up time before E rises, and one expander write
// moves every pin at once: they get a write of their own, with E low.
void Stream::settle(int pins)
{
    const int control = masks_.rs() | masks_.rw() | masks_.e();
    if (lcd_.latched == kUnknownPins || (lcd_.latched & control) != (pins & control)) put(pins);
}

void Stream::pins_only()
{
    const int data = lcd_.latched == kUnknownPins ? 0 : lcd_.latched & masks_.data();
    put(data | backlight_pin());
}

void Stream::pulse(int control, int nibble, std::uint64_t latch_not_before_ns)
{
    const int pins = backlight_pin() | control | masks_.data_for(nibble);
    settle(pins);
    put(pins | masks_.e());
    put(pins, latch_not_before_ns);  // falling E: the display latches the half
}

void Stream::executes(std::uint64_t execution_ns)
{
    if (failed()) return;
    lcd_.ready_ns = services_.now_ns() + execution::kExpanderOutputValidNs + execution_ns;
}

void Stream::half(int nibble, std::uint64_t execution_ns)
{
    pulse(control_pins(Register::Instruction, kWrite), nibble, lcd_.ready_ns);
    executes(execution_ns);
}

void Stream::write(Register target, int byte, std::uint64_t execution_ns)
{
    const int control = control_pins(target, kWrite);
    pulse(control, protocol::high_half(byte), lcd_.ready_ns);  // the display checks busy on the first half
    pulse(control, protocol::low_half(byte), 0);
    executes(execution_ns);
}

int Stream::read_half(int control, std::uint64_t rise_not_before_ns)
{
    // Data pins written high: a PCF8574 pin is only an input while its latch
    // is 1 and its weak pull-up lets the display pull it low.
    const int pins = backlight_pin() | control | masks_.data();
    settle(pins);
    put(pins | masks_.e(), rise_not_before_ns);  // the display drives DB7..DB4 now
    if (failed()) return -1;
    const i2c::Result addressed = bus_.start(lcd_.address, kRead);
    if (addressed != i2c::Result::Ok) {
        fail(addressed, LPTBUS_ERROR_NACK_ADDRESS);
        return -1;
    }
    const i2c::Received got = bus_.receive(kNack);
    if (got.result != i2c::Result::Ok) {
        fail(got.result, LPTBUS_ERROR_NACK_DATA);
        return -1;
    }
    const i2c::Result back = bus_.start(lcd_.address, kWrite);
    if (back != i2c::Result::Ok) {
        fail(back, LPTBUS_ERROR_NACK_ADDRESS);
        return -1;
    }
    put(pins);  // E low: the display lets go of the data lines
    return masks_.nibble_of(got.byte);
}

int Stream::read(Register source, std::uint64_t execution_ns)
{
    const int control = control_pins(source, kRead);
    const int high = read_half(control, lcd_.ready_ns);
    const int low = read_half(control, 0);
    if (failed()) return -1;
    if (source == Register::Data) executes(execution_ns);
    return protocol::join_halves(high, low);
}

int Stream::idle_status()
{
    for (int attempt = 0; attempt < kBusyTries && !failed(); ++attempt) {
        const int status = read(Register::Instruction, 0);
        if (status >= 0 && !protocol::busy(status)) return status;
    }
    if (!failed()) status_ = LPTBUS_ERROR_TIMEOUT;
    return -1;
}

int Stream::finish()
{
    const i2c::Result stopped = bus_.stop();
    if (stopped != i2c::Result::Ok) fail(stopped, LPTBUS_ERROR_NACK_DATA);
    return status_;
}

}  // namespace lptbus::lcd
