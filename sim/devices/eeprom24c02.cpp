/*
 * Models the 24C02 on top of I2cSlave: selected picks the word-address step, received fills the
 * page latch, stopped commits the latch and starts the write cycle, and next_to_send reads on from
 * pointer_. A write cycle is timed by the bench clock, and while it runs, selected refuses the
 * address.
 */
#include "sim/devices/eeprom24c02.h"

#include <stdexcept>

namespace lptbus::sim {

// Starts fully erased, every byte kErased.
Eeprom24c02::Eeprom24c02(std::uint8_t address) : I2cSlave(address)
{
    memory_.fill(kErased);
}

Eeprom24c02::Eeprom24c02(const DevicePlacement& placement, const BenchConfig&) : Eeprom24c02(placement.address)
{
    if (!placement.variant.empty()) {
        throw std::invalid_argument("eeprom24c02 takes no setting, not '" + placement.variant + "'");
    }
}

void Eeprom24c02::load(std::uint8_t first, std::span<const std::uint8_t> bytes)
{
    std::uint8_t word = first;
    // word is 8-bit, so it wraps from 0xFF to 0x00; with 256 bytes of memory, every index is in
    // range.
    for (const std::uint8_t byte : bytes) memory_[word++] = byte;
}

bool Eeprom24c02::in_write_cycle() const
{
    return plugged_in() && now() < cycle_end_ns_;
}

// Busy programming the page: the address goes unanswered.
bool Eeprom24c02::selected(bool read)
{
    if (in_write_cycle()) return false;
    // Each new addressing, a repeated START included, drops bytes latched but not yet committed.
    latched_ = 0;
    word_address_next_ = !read;
    return true;
}

void Eeprom24c02::received(std::uint8_t byte)
{
    if (word_address_next_) {
        word_address_next_ = false;
        pointer_ = byte;
        // The page is the word address with its low three bits cleared, e.g. 0x13 gives page 0x10.
        page_ = static_cast<std::uint8_t>(byte & ~kPageBits);
        return;
    }
    const int slot = pointer_ & kPageBits;
    latch_[static_cast<std::size_t>(slot)] = byte;
    latched_ = static_cast<std::uint8_t>(latched_ | (1u << slot));
    // Only the low three bits count on, e.g. pointer 0x17 in page 0x10 goes to 0x10, not 0x18.
    pointer_ = static_cast<std::uint8_t>(page_ | ((pointer_ + 1) & kPageBits));
}

std::uint8_t Eeprom24c02::next_to_send()
{
    // The uint8_t pointer wraps from 0xFF to 0x00, so reads run round the array.
    return memory_[pointer_++];
}

void Eeprom24c02::stopped()
{
    // A STOP with nothing latched, after a read or a word-address-only write, starts no write
    // cycle.
    if (latched_ == 0) return;
    for (int slot = 0; slot < kPageSize; ++slot) {
        if (((latched_ >> slot) & 1) != 0) memory_[static_cast<std::size_t>(page_ | slot)] = latch_[static_cast<std::size_t>(slot)];
    }
    latched_ = 0;
    cycle_end_ns_ = now() + kWriteCycleNs;
    ++write_cycles_;
}

}  // namespace lptbus::sim
