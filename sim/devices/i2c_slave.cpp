/*
 * Drives an I2C slave as a state machine stepped by the bench's START, STOP and SCL edge calls.
 * enter also sets which edges the device hears, so the bench stops calling it while Idle,
 * AwaitAddress or Asleep. address_matched is the bench's hand-off after it has decoded seven
 * matching bits. From then on, the rises sample bits and fetch bytes, and the falls drive SDA and
 * decide ACK or NACK.
 */
#include "sim/devices/i2c_slave.h"

namespace lptbus::sim {
namespace {
constexpr std::uint8_t kReadBit = 0x01;
}

void I2cSlave::on_start()
{
    enter(State::AwaitAddress);
    begin_byte();
    // A START inside a byte or an ACK drops whatever SDA the slave was driving.
    drive_sda(false);
}

void I2cSlave::address_matched()
{
    if (state_ != State::AwaitAddress) return;
    // Preloads the seven address bits so the next rise shifts in R/W and the count reaches 8, e.g.
    // address 0x50 with R/W 1 gives shift_ 0xA1.
    shift_ = address();
    bits_ = kAddressBits;
    enter(State::Address);
}

void I2cSlave::on_stop()
{
    enter(State::Idle);
    drive_sda(false);
    if (selected_) {
        selected_ = false;
        stopped();
    }
}

void I2cSlave::on_scl_rise(bool sda)
{
    switch (state_) {
    case State::Address:
    case State::Receive:
        shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1 : 0));
        ++bits_;
        break;
    case State::AddressAck:
        // Fetched at the ACK rise, so the byte is ready when the following fall puts its first
        // bit.
        if (read_) out_ = next_to_send();
        break;
    case State::ReceiveAck:
        received(shift_);
        break;
    case State::TransmitAck:
        // SDA low at the rise is the master's ACK; high is NACK, which ends sending at the next
        // fall.
        master_ack_ = !sda;
        if (master_ack_) out_ = next_to_send();
        break;
    case State::Idle:
    case State::AwaitAddress:
    case State::Transmit:
    case State::Asleep:
        break;
    }
}

void I2cSlave::on_scl_fall()
{
    switch (state_) {
    case State::Address:
        if (bits_ < kBitsPerByte) break;
        read_ = (shift_ & kReadBit) != 0;
        // A false from selected leaves SDA released, so the master sees NACK.
        if (selected(read_)) {  // the seven address bits were ours
            selected_ = true;
            drive_sda(true);
            enter(State::AddressAck);
        } else {
            enter(State::Asleep);
        }
        break;
    case State::AddressAck:
        drive_sda(false);
        begin_byte();
        if (read_) {
            enter(State::Transmit);
            put_bit();
        } else {
            enter(State::Receive);
        }
        break;
    case State::Receive:
        if (bits_ < kBitsPerByte) break;
        if (!refuse_data_ && acknowledges(shift_)) {
            drive_sda(true);
            enter(State::ReceiveAck);
        } else {
            enter(State::Asleep);  // SDA stays released: NACK
        }
        break;
    case State::ReceiveAck:
        drive_sda(false);
        begin_byte();
        enter(State::Receive);
        break;
    case State::Transmit:
        ++bits_;
        if (bits_ < kBitsPerByte) {
            put_bit();
        } else {
            // Releasing SDA after the eighth bit hands the ninth clock to the master.
            drive_sda(false);  // the master's turn to acknowledge
            enter(State::TransmitAck);
        }
        break;
    case State::TransmitAck:
        if (master_ack_) {
            bits_ = 0;
            enter(State::Transmit);
            put_bit();
        } else {
            enter(State::Asleep);
        }
        break;
    case State::Idle:
    case State::AwaitAddress:
    case State::Asleep:
        break;
    }
}

void I2cSlave::presence_changed()
{
    // Going absent resets to Idle and forgets the addressing, so stopped is not called for a
    // transaction the device left.
    if (!present()) {
        enter(State::Idle);
        selected_ = false;
    }
    BusDevice::presence_changed();
}

}  // namespace lptbus::sim
