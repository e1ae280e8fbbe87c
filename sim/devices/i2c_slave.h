// The byte level of an I2C slave, written once for every model: address
// match, acknowledge, bytes shifted in and out, and START or STOP at any
// point, inside a byte too. A model says only what to do when its address
// comes, what to do with a received byte and which byte to send next.
//
// On the wire: bits are taken on the rising SCL edge, and SDA is changed
// only on a falling one, while SCL is low. The seven address bits are the
// bench's to decode: the slave sleeps through them and wakes for the R/W
// bit only when its address came. After an address that is not its own,
// or once the master has said NACK, it sleeps until the next START or
// STOP: it hears no clock edges meanwhile.
#pragma once

#include <cstdint>

#include "sim/board/device.h"

namespace lptbus::sim {

class I2cSlave : public BusDevice {
public:
    using BusDevice::BusDevice;

    // A fault: the slave acknowledges its address but no data byte, and
    // takes none.
    void refuse_data(bool refuse) { refuse_data_ = refuse; }
    bool refuses_data() const { return refuse_data_; }

    void on_start() final;
    void on_stop() final;
    void on_scl_rise(bool sda) final;
    void on_scl_fall() final;
    void address_matched() final;

protected:
    // Our address came, for reading or writing (at its eighth bit). true
    // acknowledges it; false leaves it unanswered.
    virtual bool selected(bool /*read*/) { return true; }
    // A byte from the master is in (at its eighth bit): acknowledge it?
    virtual bool acknowledges(std::uint8_t /*byte*/) { return true; }
    // An acknowledged byte takes effect, at the rising SCL edge of its
    // acknowledge clock.
    virtual void received(std::uint8_t byte) = 0;
    // The byte to send next, at the rising SCL edge of the acknowledge clock
    // before it: ours after the address, the master's ACK after a byte.
    virtual std::uint8_t next_to_send() = 0;
    // A STOP ended a transaction in which we were addressed.
    virtual void stopped() {}

    void presence_changed() override;

private:
    enum class State : std::uint8_t {
        Idle,         // waiting for START (asleep)
        AwaitAddress, // asleep while the bench decodes the address
        Address,      // ours came: taking the R/W bit
        AddressAck,   // driving ACK for our address
        Receive,      // shifting in a byte from the master
        ReceiveAck,   // driving ACK for it
        Transmit,     // shifting out a byte
        TransmitAck,  // listening to the master's ACK or NACK
        Asleep,       // not for us, or done: wait for START or STOP
    };

    void enter(State state)
    {
        state_ = state;
        set_awake(state != State::Idle && state != State::AwaitAddress && state != State::Asleep,
                  state == State::AwaitAddress);
    }
    void begin_byte()
    {
        bits_ = 0;
        shift_ = 0;
    }
    void put_bit() { drive_sda(((out_ >> (kBitsPerByte - 1 - bits_)) & 1) == 0); }

    static constexpr int kBitsPerByte = 8;
    static constexpr int kAddressBits = 7;

    State state_ = State::Idle;
    bool read_ = false;         // direction of the transaction addressed to us
    bool selected_ = false;     // addressed since the last STOP
    bool refuse_data_ = false;
    bool master_ack_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t out_ = 0;      // byte being sent
};

}  // namespace lptbus::sim
