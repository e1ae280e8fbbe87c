// A PCF8574-type 8-bit I/O expander as the bench models it, at any 7-bit
// address: 0x20-0x27 for the PCF8574, 0x38-0x3F for the PCF8574A (the
// classic expanders, address bytes 0x70-0x7E).
//
// A written byte goes to the latch at the rising SCL edge of its acknowledge
// clock. Pins are quasi-bidirectional: a pin is high only while its latch
// bit is 1 and nothing outside pulls it low (a test, or a display driving
// DB4-DB7). A read samples the pins at the rising SCL edge of the
// acknowledge clock of the address byte, and again at each master ACK.
// /INT is open drain and active low: it is asserted while the pins differ
// from their levels at the last read or write, so it clears on a read, on
// a write, or when the pins come back.
//
// With its timing checked, it records every bus interval it sees on SCL and
// SDA that breaks its datasheet's standard-mode (100 kHz) rating, whether or
// not it is addressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/config.h"
#include "sim/timing/i2c_intervals.h"
#include "sim/devices/i2c_slave.h"
#include "sim/board/records.h"

namespace lptbus::sim {

// One interval on the bus shorter than the part allows.
struct BusTimingViolation {
    TimingParameter parameter = TimingParameter::Low;
    std::uint64_t measured_ns = 0;
    std::uint64_t limit_ns = 0;  // the shortest allowed
    std::uint64_t time_ns = 0;   // when it was measured
};

class Pcf8574 final : public I2cSlave, public PinPort {
public:
    explicit Pcf8574(std::uint8_t address, bool check_timing = false);
    Pcf8574(const DevicePlacement& placement, const BenchConfig& config);  // for the device registry

    int sub_address() const { return address() & kAddressPins; }  // A2-A0
    std::uint8_t address_byte() const { return static_cast<std::uint8_t>(address() << 1); }  // write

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

    bool checks_timing() const { return watches_edges(); }
    std::uint64_t timing_violation_count() const { return timing_violations_.count(); }
    const std::vector<BusTimingViolation>& timing_violations() const { return timing_violations_.kept(); }
    std::string timing_violations_text() const;  // one per line

    std::uint8_t attach(PinDevice& device) override;

private:
    static constexpr int kAddressPins = 0x07;

    void received(std::uint8_t byte) override;
    std::uint8_t next_to_send() override;
    void on_edge(Signal net, bool level) override;
    void presence_changed() override;

    void update_pins();
    void check(const Intervals& intervals);

    std::uint8_t latch_ = 0xFF;
    std::uint8_t outside_ = 0;
    std::uint8_t pins_ = 0xFF;
    std::uint8_t snapshot_ = 0xFF;  // pins at the last read or write
    bool interrupt_ = false;
    Net::Driver interrupt_driver_;
    unsigned bytes_written_ = 0;
    unsigned bytes_read_ = 0;

    std::vector<PinDevice*> attached_;
    std::uint8_t attached_pull_ = 0;  // pins the attached devices pull low

    IntervalMeter meter_;
    FirstRecords<BusTimingViolation> timing_violations_;
};

}  // namespace lptbus::sim
