// The expander's I2C slave: a state machine driven by bus conditions and SCL
// edges. Data changes on SDA only while SCL is low, so every SDA change of
// ours is made on a falling SCL edge.
#include "sim/pcf8574.h"

#include "sim/bench_core.h"

namespace lptbus::sim {
namespace {
constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kReadBit = 0x01;
constexpr std::uint8_t kAddressBits = 0xFE;
}  // namespace

void Pcf8574::on_start()
{
    state_ = State::Address;
    bits_ = 0;
    shift_ = 0;
    sda_low_ = false;
}

void Pcf8574::on_stop()
{
    state_ = State::Idle;
    sda_low_ = false;
}

void Pcf8574::on_scl_rise(bool sda)
{
    switch (state_) {
    case State::Address:
    case State::Receive:
        shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1 : 0));
        ++bits_;
        break;
    case State::AddressAck:
        if (read_) out_ = core_->sample(*this);  // inputs captured at the address acknowledge
        break;
    case State::ReceiveAck:
        core_->latch(*this, shift_);  // outputs change at the data acknowledge
        break;
    case State::TransmitAck:
        master_ack_ = !sda;
        if (master_ack_) out_ = core_->sample(*this);
        break;
    case State::Idle:
    case State::Transmit:
    case State::Ignore:
        break;
    }
}

void Pcf8574::on_scl_fall()
{
    switch (state_) {
    case State::Address:
        if (bits_ < kBitsPerByte) break;
        if ((shift_ & kAddressBits) == address_byte()) {
            read_ = (shift_ & kReadBit) != 0;
            sda_low_ = true;  // acknowledge our address
            state_ = State::AddressAck;
        } else {
            state_ = State::Ignore;
        }
        break;
    case State::AddressAck:
        sda_low_ = false;
        bits_ = 0;
        shift_ = 0;
        if (read_) {
            state_ = State::Transmit;
            put_bit();
        } else {
            state_ = State::Receive;
        }
        break;
    case State::Receive:
        if (bits_ < kBitsPerByte) break;
        if (nack_data_) {
            state_ = State::Ignore;  // leaves SDA released: NACK
        } else {
            sda_low_ = true;
            state_ = State::ReceiveAck;
        }
        break;
    case State::ReceiveAck:
        sda_low_ = false;
        bits_ = 0;
        shift_ = 0;
        state_ = State::Receive;
        break;
    case State::Transmit:
        ++bits_;
        if (bits_ < kBitsPerByte) {
            put_bit();
        } else {
            sda_low_ = false;  // the master's turn to acknowledge
            state_ = State::TransmitAck;
        }
        break;
    case State::TransmitAck:
        if (master_ack_) {
            bits_ = 0;
            state_ = State::Transmit;
            put_bit();
        } else {
            state_ = State::Ignore;
        }
        break;
    case State::Idle:
    case State::Ignore:
        break;
    }
}

void Pcf8574::pull_low(int k)
{
    set_pulled_from_outside(static_cast<std::uint8_t>(outside_ | (1u << k)));
}

void Pcf8574::release(int k)
{
    set_pulled_from_outside(static_cast<std::uint8_t>(outside_ & ~(1u << k)));
}

void Pcf8574::set_pulled_from_outside(std::uint8_t mask)
{
    outside_ = mask;
    if (core_ != nullptr) core_->outside_changed(*this);
}

}  // namespace lptbus::sim
