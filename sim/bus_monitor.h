// A passive decoder on the bus nets: every START, repeated START, address
// byte, data byte, ACK/NACK and STOP seen on the wire, with its simulated time.
// Its event kinds are those of sigrok's I2C decoder (libsigrokdecode's "i2c"):
// Start, Start repeat, Address read/write, Data read/write, ACK, NACK, Stop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

struct BusEvent {
    enum class Kind : std::uint8_t {
        Start,          // SDA fell while SCL high, bus idle
        RepeatedStart,  // the same inside a transaction
        AddressWrite,   // first byte after a START, R/W bit 0
        AddressRead,    // first byte after a START, R/W bit 1
        DataWrite,      // later byte of a write transaction (sent by the master)
        DataRead,       // later byte of a read transaction (sent by the slave)
        Ack,            // SDA low in the ninth clock
        Nack,           // SDA high in the ninth clock
        Stop,           // SDA rose while SCL high
    };
    Kind kind = Kind::Start;
    std::uint8_t byte = 0;       // address byte with its R/W bit (0x70, 0x71, ...), or data byte
    std::uint64_t time_ns = 0;   // START/STOP: the SDA edge; byte: SCL rise of its first bit;
                                 // ACK/NACK: SCL rise of the ninth clock
    std::uint64_t end_ns = 0;    // byte: SCL rise of its eighth bit; otherwise = time_ns

    std::uint8_t address7() const { return static_cast<std::uint8_t>(byte >> 1); }
    friend bool operator==(const BusEvent&, const BusEvent&) = default;
};

// sigrok's annotation text: "Start", "Start repeat", "Address write: 38"
// (7-bit address, as sigrok shows it by default), "Data write: 38", "ACK", ...
std::string sigrok_annotation(const BusEvent& event);

class BusMonitor {
public:
    const std::vector<BusEvent>& events() const { return events_; }
    void clear() { events_.clear(); }

    // One transaction per line; address bytes whole (8 bits) with W or R;
    // "|" after each acknowledge:
    //   S 70 W A | 38 A | P
    //   S 71 R A | FF N | P
    //   S 72 W N | Sr 70 W A | 08 A | P      (a failed write left open, then the next one)
    static std::string text(const std::vector<BusEvent>& events);
    std::string text() const { return text(events_); }

    // One sigrok annotation per line, e.g. "Start\nAddress write: 38\nACK\n..."
    static std::string sigrok_text(const std::vector<BusEvent>& events);
    std::string sigrok_text() const { return sigrok_text(events_); }

    // Data bytes of write transactions to this address byte (0x70 = sub-address 0),
    // acknowledged or not, in order.
    std::vector<std::uint8_t> data_written(std::uint8_t address_byte) const;
    // Data bytes read from this read address byte (0x71 = sub-address 0), in order.
    std::vector<std::uint8_t> data_read(std::uint8_t address_byte) const;

private:
    friend class detail::BenchCore;
    enum class State : std::uint8_t { FindStart, FindAddress, FindData, FindAck };

    void on_sda(bool level, bool scl, std::uint64_t now);
    void on_scl(bool level, bool sda, std::uint64_t now);
    void push(BusEvent::Kind kind, std::uint8_t byte, std::uint64_t t0, std::uint64_t t1)
    {
        events_.push_back(BusEvent{kind, byte, t0, t1});
    }

    std::vector<BusEvent> events_;
    State state_ = State::FindStart;
    bool reading_ = false;  // direction of the transaction in progress
    bool address_next_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint64_t byte_start_ns_ = 0;
};

}  // namespace lptbus::sim
