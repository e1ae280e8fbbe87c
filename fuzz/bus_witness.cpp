/*
 * Decodes the bus monitor's events into phases, each opened by a START or repeated START, and
 * holds them against what a call reported. phases() rebuilds from the monitor on every query, so
 * begin_call must clear the monitor before the call under test. Each saw_ check looks only at the
 * tail of those phases, which is the call's last transaction. require prints the monitor's decoded
 * text, but only when a promise fails, then passes the verdict on to the shared require.
 */
#include "bus_witness.h"

#include <cstdio>

#include "promises.h"

namespace lptbus::fuzz {
namespace {

using Kind = sim::BusEvent::Kind;

constexpr int kByteMask = 0xFF;
constexpr int kReadBit = 1;

// A phase with no written bytes, or only read bytes, passes.
bool acknowledged_writes(const Phase& phase)
{
    for (const Phase::Byte& byte : phase.bytes)
        if (byte.kind == Kind::DataWrite && !byte.acknowledged) return false;
    return true;
}

bool is_read(const lptbus_i2c_msg& message)
{
    return (message.flags & LPTBUS_I2C_READ) != 0;
}

// One message against its phase.
bool phase_matches(const Phase& phase, const lptbus_i2c_msg& message)
{
    // The address byte on the wire is the 7-bit address shifted left, with the read bit below it.
    // For example, address 0x27 read gives 0x4F.
    const int address_byte = (message.addr << 1) | (is_read(message) ? kReadBit : 0);
    if (!phase.addressed || phase.address_byte != address_byte) return false;
    // A zero-length read has no buffer to compare against.
    if (is_read(message) && message.len == 0) {
        // Nothing, or the byte a slave that held SDA was clocked through.
        return phase.bytes.empty() || (phase.bytes.size() == 1 && !phase.bytes[0].acknowledged);
    }
    if (phase.bytes.size() != message.len) return false;
    for (std::size_t i = 0; i < phase.bytes.size(); ++i) {
        const Phase::Byte& byte = phase.bytes[i];
        if (byte.value != message.buf[i]) return false;
        if (is_read(message)) {
            const bool last = i + 1 == phase.bytes.size();
            // The master acknowledges every byte it reads except the last. So a three-byte read
            // must show acknowledged as true, true, false.
            if (byte.kind != Kind::DataRead || byte.acknowledged == last) return false;
        } else if (byte.kind != Kind::DataWrite || !byte.acknowledged) {
            return false;
        }
    }
    return true;
}

}  // namespace

void BusWitness::require(bool seen, const char* call, const char* promise) const
{
    if (!seen) std::fprintf(stderr, "the bus monitor saw during %s:\n%s", call, monitor_.text().c_str());
    fuzz::require(seen, call, promise);
}

BusWitness::BusWitness(sim::BusMonitor& monitor) : monitor_(monitor)
{
    // Clearing here drops whatever the monitor held before the witness was made.
    monitor_.capture_all(true);
    monitor_.clear();
}

std::vector<Phase> BusWitness::phases() const
{
    std::vector<Phase> phases;
    const std::vector<sim::BusEvent> events = monitor_.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const sim::BusEvent& event = events[i];
        // An event counts as acknowledged only if the very next event is an Ack. A byte that ends
        // the event list counts as not acknowledged.
        const bool acknowledged = i + 1 < events.size() && events[i + 1].kind == Kind::Ack;
        switch (event.kind) {
        case Kind::Start:
        case Kind::RepeatedStart: phases.emplace_back(); break;
        case Kind::AddressWrite:
        case Kind::AddressRead:
            // Events before the first START belong to no phase.
            if (phases.empty()) break;
            phases.back().address_byte = event.byte;
            phases.back().addressed = acknowledged;
            break;
        case Kind::DataWrite:
        case Kind::DataRead:
            if (!phases.empty()) phases.back().bytes.push_back({event.kind, event.byte, acknowledged});
            break;
        case Kind::Stop:
            if (!phases.empty()) phases.back().stopped = true;
            break;
        case Kind::Ack:
        case Kind::Nack: break;
        }
    }
    return phases;
}

bool BusWitness::saw_transfer(std::span<const lptbus_i2c_msg> messages) const
{
    const std::vector<Phase> seen = phases();
    if (messages.empty()) return true;
    // The messages are matched against the last phases seen, and the very last of those must have
    // been stopped.
    if (seen.size() < messages.size() || !seen.back().stopped) return false;
    const std::size_t first = seen.size() - messages.size();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (!phase_matches(seen[first + i], messages[i])) return false;
        // Only the final message's phase may end in a STOP. A STOP between messages means they
        // went out as separate transactions.
        if (i + 1 < messages.size() && seen[first + i].stopped) return false;
    }
    return true;
}

bool BusWitness::saw_expander_write(int address_byte, int data) const
{
    const std::vector<Phase> seen = phases();
    if (seen.empty()) return false;
    const Phase& last = seen.back();
    // Masking compares only the low 8 bits. For example, 0x14E is checked as 0x4E.
    return last.addressed && last.stopped && last.address_byte == (address_byte & kByteMask) &&
           last.bytes.size() == 1 && last.bytes[0].kind == Kind::DataWrite &&
           last.bytes[0].value == (data & kByteMask) && last.bytes[0].acknowledged;
}

bool BusWitness::saw_expander_read(int address_byte, std::optional<int> pins) const
{
    const std::vector<Phase> seen = phases();
    if (seen.empty()) return false;
    const Phase& last = seen.back();
    return last.addressed && last.stopped && last.address_byte == (address_byte & kByteMask) &&
           last.bytes.size() == 1 && last.bytes[0].kind == Kind::DataRead &&
           last.bytes[0].value == pins.value_or(last.bytes[0].value) && !last.bytes[0].acknowledged;
}

bool BusWitness::saw_acknowledged(int address, bool last_only) const
{
    const std::vector<Phase> seen = phases();
    if (seen.empty() || !seen.back().stopped) return false;
    // With last_only, the loop starts at the final phase.
    const std::size_t first = last_only ? seen.size() - 1 : 0;
    for (std::size_t i = first; i < seen.size(); ++i) {
        const Phase& phase = seen[i];
        // Shifting right by one drops the read/write bit, leaving the 7-bit address.
        if (!phase.addressed || (phase.address_byte >> 1) != address || !acknowledged_writes(phase)) return false;
    }
    return true;
}

}  // namespace lptbus::fuzz
