// The bus monitor decodes the nets the way a logic analyser's I2C decoder
// does: conditions on SDA edges while SCL is high, bits on SCL rising edges.
#include "sim/bus/bus_monitor.h"

#include <cstdio>

namespace lptbus::sim {
namespace {

constexpr int kBitsPerByte = 8;
constexpr std::uint8_t kReadBit = 0x01;

std::string hex_byte(std::uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

std::string hex_byte_lower(std::uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

}  // namespace

void BusMonitor::clear()
{
    events_.clear();
    kept_transactions_ = 0;
}

void BusMonitor::keep_recent(std::size_t transactions)
{
    recent_ = transactions == 0 ? 1 : transactions;
    while (!capture_all_ && kept_transactions_ > recent_) drop_oldest_transaction();
}

void BusMonitor::begin_transaction()
{
    if (!capture_all_ && kept_transactions_ >= recent_) drop_oldest_transaction();
    ++kept_transactions_;
    ++counts_.transactions;
}

// The oldest transaction goes, with anything kept before it (the rest of a
// transaction that a clear() cut).
void BusMonitor::drop_oldest_transaction()
{
    auto not_start = [this] { return !events_.empty() && events_.front().kind != BusEvent::Kind::Start; };
    while (not_start()) events_.pop_front();
    if (events_.empty()) return;
    events_.pop_front();
    --kept_transactions_;
    while (not_start()) events_.pop_front();
}

std::map<std::uint8_t, std::uint64_t> BusMonitor::lost_writes() const
{
    auto lost = lost_writes_;
    if (write_unanswered_) ++lost[address_byte_];
    return lost;
}

void BusMonitor::settle_unanswered_write(bool stopped)
{
    if (write_unanswered_ && !stopped) ++lost_writes_[address_byte_];
    write_unanswered_ = false;
}

void BusMonitor::on_sda(bool level, bool scl, std::uint64_t now)
{
    if (!scl) return;  // data changing while SCL is low
    settle_unanswered_write(level);
    if (!level) {
        if (state_ == State::FindStart) {
            begin_transaction();
            push(BusEvent::Kind::Start, 0, now, now);
        } else {
            ++counts_.repeated_starts;
            push(BusEvent::Kind::RepeatedStart, 0, now, now);
        }
        state_ = State::FindAddress;
        bits_ = 0;
        shift_ = 0;
    } else if (state_ != State::FindStart) {
        ++counts_.stops;
        push(BusEvent::Kind::Stop, 0, now, now);
        state_ = State::FindStart;
    }
}

void BusMonitor::on_scl(bool level, bool sda, std::uint64_t now)
{
    if (!level) return;  // everything is sampled on the rising edge
    switch (state_) {
    case State::FindAddress:
    case State::FindData: {
        if (bits_ == 0) byte_start_ns_ = now;
        shift_ = static_cast<std::uint8_t>((shift_ << 1) | (sda ? 1 : 0));
        if (++bits_ < kBitsPerByte) break;
        BusEvent::Kind kind;
        if (state_ == State::FindAddress) {
            reading_ = (shift_ & kReadBit) != 0;
            kind = reading_ ? BusEvent::Kind::AddressRead : BusEvent::Kind::AddressWrite;
            ++counts_.address_bytes;
            address_byte_ = shift_;
            address_next_ = true;
        } else {
            settle_unanswered_write(false);  // a whole byte sent on after the NACK
            kind = reading_ ? BusEvent::Kind::DataRead : BusEvent::Kind::DataWrite;
            ++(reading_ ? counts_.data_read : counts_.data_written);
        }
        push(kind, shift_, byte_start_ns_, now);
        bits_ = 0;
        shift_ = 0;
        state_ = State::FindAck;
        break;
    }
    case State::FindAck:
        ++(sda ? counts_.nacks : counts_.acks);
        if (sda && address_next_) {
            ++unanswered_[address_byte_];
            write_unanswered_ = (address_byte_ & kReadBit) == 0;
        }
        address_next_ = false;
        push(sda ? BusEvent::Kind::Nack : BusEvent::Kind::Ack, 0, now, now);
        state_ = State::FindData;
        break;
    case State::FindStart:
        break;
    }
}

std::string sigrok_annotation(const BusEvent& event)
{
    switch (event.kind) {
    case BusEvent::Kind::Start: return "Start";
    case BusEvent::Kind::RepeatedStart: return "Start repeat";
    case BusEvent::Kind::AddressWrite: return "Address write: " + hex_byte(event.address7());
    case BusEvent::Kind::AddressRead: return "Address read: " + hex_byte(event.address7());
    case BusEvent::Kind::DataWrite: return "Data write: " + hex_byte(event.byte);
    case BusEvent::Kind::DataRead: return "Data read: " + hex_byte(event.byte);
    case BusEvent::Kind::Ack: return "ACK";
    case BusEvent::Kind::Nack: return "NACK";
    case BusEvent::Kind::Stop: return "Stop";
    }
    return {};
}

std::string BusMonitor::text(const std::vector<BusEvent>& events)
{
    const auto byte = [](std::uint8_t value) { return hex_byte_lower(value); };
    const auto address = [byte](const BusEvent& event) { return "0x" + byte(event.address7()); };
    std::string out;
    bool line_open = false;
    bool after_ack = false;
    auto add = [&](const std::string& token) {
        if (line_open) out += after_ack ? " | " : " ";
        out += token;
        line_open = true;
        after_ack = false;
    };
    for (const BusEvent& event : events) {
        switch (event.kind) {
        case BusEvent::Kind::Start:
            if (line_open) out += '\n';
            line_open = false;
            add("S");
            break;
        case BusEvent::Kind::RepeatedStart: add("Sr"); break;
        case BusEvent::Kind::AddressWrite: add(address(event) + " W"); break;
        case BusEvent::Kind::AddressRead: add(address(event) + " R"); break;
        case BusEvent::Kind::DataWrite:
        case BusEvent::Kind::DataRead: add(byte(event.byte)); break;
        case BusEvent::Kind::Ack:
            add("A");
            after_ack = true;
            break;
        case BusEvent::Kind::Nack:
            add("N");
            after_ack = true;
            break;
        case BusEvent::Kind::Stop:
            add("P");
            out += '\n';
            line_open = false;
            break;
        }
    }
    if (line_open) out += '\n';
    return out;
}

std::string BusMonitor::sigrok_text(const std::vector<BusEvent>& events)
{
    std::string out;
    for (const BusEvent& event : events) {
        out += sigrok_annotation(event);
        out += '\n';
    }
    return out;
}

namespace {

// Data bytes of the transactions addressed with this address byte.
std::vector<std::uint8_t> data_for(const std::deque<BusEvent>& events, std::uint8_t address,
                                   BusEvent::Kind address_kind, BusEvent::Kind data_kind)
{
    std::vector<std::uint8_t> bytes;
    bool ours = false;
    for (const BusEvent& event : events) {
        if (event.kind == BusEvent::Kind::AddressWrite || event.kind == BusEvent::Kind::AddressRead) {
            ours = event.kind == address_kind && event.byte == address;
        } else if (event.kind == data_kind && ours) {
            bytes.push_back(event.byte);
        } else if (event.kind == BusEvent::Kind::Stop) {
            ours = false;
        }
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> BusMonitor::data_written(std::uint8_t address_byte) const
{
    return data_for(events_, address_byte, BusEvent::Kind::AddressWrite, BusEvent::Kind::DataWrite);
}

std::vector<std::uint8_t> BusMonitor::data_read(std::uint8_t address_byte) const
{
    return data_for(events_, address_byte, BusEvent::Kind::AddressRead, BusEvent::Kind::DataRead);
}

}  // namespace lptbus::sim
