// A PCF8574-type expander as the bench models it.
//
// I2C slave at address byte 0x70 + 2 x sub-address (read: + 1), the base the
// library uses. A written byte goes to the latch at the rising SCL edge of its
// acknowledge clock. Pins are quasi-bidirectional: a pin is high only while its
// latch bit is 1 and nothing outside (a test, or the display driving DB4-DB7)
// pulls it low. A read samples the pins at the rising SCL edge of the
// acknowledge clock of the address byte (and again at each master ACK).
// /INT is open-drain and active low: it is asserted while the pins differ
// from their levels at the last read or write, so it clears on a read, on a
// write, or when the pins come back.
#pragma once

#include <cstdint>

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

class Pcf8574 {
public:
    int sub_address() const { return sub_; }
    bool present() const { return present_; }
    std::uint8_t address_byte() const { return static_cast<std::uint8_t>(0x70 + 2 * sub_); }

    std::uint8_t latch() const { return latch_; }  // 0xFF at power-on
    std::uint8_t pins() const { return pins_; }    // resolved pin levels, bit k = Pk
    bool pin(int k) const { return ((pins_ >> k) & 1) != 0; }
    std::uint8_t pulled_from_outside() const { return outside_; }
    bool interrupt() const { return interrupt_; }  // /INT asserted (pulling low)

    // Something outside (a button, a test) pulls pin k low, or lets it go.
    void pull_low(int k);
    void release(int k);
    void set_pulled_from_outside(std::uint8_t mask);  // bit k set: pin k pulled low

    unsigned bytes_written() const { return bytes_written_; }  // bytes latched
    unsigned bytes_read() const { return bytes_read_; }        // pin samples sent

private:
    friend class detail::BenchCore;
    enum class State : std::uint8_t {
        Idle,         // waiting for START
        Address,      // shifting in the address byte
        AddressAck,   // driving ACK for our address
        Receive,      // shifting in a data byte from the master
        ReceiveAck,   // driving ACK for a data byte
        Transmit,     // shifting out the sampled pins
        TransmitAck,  // listening to the master's ACK/NACK
        Ignore,       // not for us, or finished: wait for START or STOP
    };

    // Bus conditions and clock edges, as the bench hands them over.
    void on_start();
    void on_stop();
    void on_scl_rise(bool sda);
    void on_scl_fall();
    void put_bit() { sda_low_ = ((out_ >> (7 - bits_)) & 1) == 0; }

    detail::BenchCore* core_ = nullptr;
    int sub_ = 0;
    bool present_ = false;
    bool nack_data_ = false;

    State state_ = State::Idle;
    bool read_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t out_ = 0;  // byte being transmitted
    bool sda_low_ = false;  // our SDA driver
    bool master_ack_ = false;

    std::uint8_t latch_ = 0xFF;
    std::uint8_t outside_ = 0;
    std::uint8_t pins_ = 0xFF;
    std::uint8_t snapshot_ = 0xFF;  // pins at the last read or write
    bool interrupt_ = false;
    unsigned bytes_written_ = 0;
    unsigned bytes_read_ = 0;
};

}  // namespace lptbus::sim
