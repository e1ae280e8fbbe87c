// A passive decoder on the bus nets: every START, repeated START, address
// byte, data byte, ACK/NACK and STOP seen on the wire, with its simulated time.
// Its event kinds are those of sigrok's I2C decoder (libsigrokdecode's "i2c"):
// Start, Start repeat, Address read/write, Data read/write, ACK, NACK, Stop.
//
// Memory stays bounded: it keeps the events of the most recent transactions
// (1000 unless told otherwise) and counts everything it decodes since power-on.
// With capture_all it keeps every event since the last clear() instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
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

// Running totals since power-on; clear() leaves them alone.
struct BusCounts {
    std::uint64_t transactions = 0;     // STARTs on a free bus
    std::uint64_t repeated_starts = 0;
    std::uint64_t stops = 0;
    std::uint64_t address_bytes = 0;
    std::uint64_t data_written = 0;     // data bytes sent by the master
    std::uint64_t data_read = 0;        // data bytes sent by a slave
    std::uint64_t acks = 0;
    std::uint64_t nacks = 0;
    friend bool operator==(const BusCounts&, const BusCounts&) = default;
};

class BusMonitor {
public:
    static constexpr std::size_t kRecentTransactions = 1000;

    // The events kept: those of the recent transactions, or all since clear().
    std::vector<BusEvent> events() const { return {events_.begin(), events_.end()}; }
    std::size_t kept_transactions() const { return kept_transactions_; }
    void clear();
    const BusCounts& counts() const { return counts_; }
    // Address bytes nobody acknowledged, by address byte (0x74 = a write to
    // sub-address 2), counted since power-on; clear() keeps them.
    const std::map<std::uint8_t, std::uint64_t>& unanswered() const { return unanswered_; }
    // Write address bytes nobody acknowledged that the master did not close
    // with a STOP straight away: it sent data on, started again or stopped
    // short. An address-only write closed by a STOP is how a program looks
    // for devices (i2cdetect's quick write) and is not among them.
    std::map<std::uint8_t, std::uint64_t> lost_writes() const;
    // A START has been seen and its STOP not yet: the bus is not free.
    bool in_transaction() const { return state_ != State::FindStart; }

    // How many transactions' events to keep (at least 1), or keep all.
    void keep_recent(std::size_t transactions);
    void capture_all(bool all) { capture_all_ = all; }
    bool captures_all() const { return capture_all_; }

    // One transaction per line, as i2c-tools and sigrok give addresses: the
    // 7-bit address with W or R, every byte in lower-case hex, "|" after each
    // acknowledge (the same form the tool's -v prints):
    //   S 0x38 W A | 38 A | P
    //   S 0x38 R A | ff N | P
    //   S 0x39 W N | Sr 0x38 W A | 08 A | P      (a failed write left open, then the next one)
    static std::string text(const std::vector<BusEvent>& events);
    std::string text() const { return text(events()); }

    // One sigrok annotation per line, e.g. "Start\nAddress write: 38\nACK\n..."
    static std::string sigrok_text(const std::vector<BusEvent>& events);
    std::string sigrok_text() const { return sigrok_text(events()); }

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
    void begin_transaction();
    void drop_oldest_transaction();

    std::deque<BusEvent> events_;
    std::size_t kept_transactions_ = 0;  // START events among events_
    std::size_t recent_ = kRecentTransactions;
    bool capture_all_ = false;
    BusCounts counts_;
    std::map<std::uint8_t, std::uint64_t> unanswered_;
    std::map<std::uint8_t, std::uint64_t> lost_writes_;
    std::uint8_t address_byte_ = 0;  // of the transaction in progress
    bool write_unanswered_ = false;  // its write address byte found nobody; what comes next tells why
    void settle_unanswered_write(bool stopped);
    State state_ = State::FindStart;
    bool reading_ = false;  // direction of the transaction in progress
    bool address_next_ = false;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint64_t byte_start_ns_ = 0;
};

}  // namespace lptbus::sim
