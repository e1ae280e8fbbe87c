// A 24C02 serial EEPROM: 256 bytes behind an 8-bit word address, at
// 0x50-0x57 (its three address pins).
//
// Writing: the first byte after the address is the word address; the bytes
// after it go into an 8-byte page latch, the low three bits of the word
// address counting up and wrapping within the page, so a ninth byte
// overwrites the first. The STOP starts the write cycle: 5 ms in which the
// part answers no address (acknowledge polling), after which the page holds
// the bytes. A START before the STOP drops what was latched.
//
// Reading: from the word address on (set by a write without data bytes, or
// left where the last access ended), each byte the master acknowledges
// fetches the next, across the whole array and round from 0xFF to 0x00.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sim/config.h"
#include "sim/devices/i2c_slave.h"

namespace lptbus::sim {

class Eeprom24c02 final : public I2cSlave {
public:
    static constexpr int kSize = 256;
    static constexpr int kPageSize = 8;
    static constexpr std::uint64_t kWriteCycleNs = 5'000'000;  // tWR, the datasheet's maximum
    static constexpr std::uint8_t kErased = 0xFF;

    explicit Eeprom24c02(std::uint8_t address);
    Eeprom24c02(const DevicePlacement& placement, const BenchConfig& config);  // for the device registry

    std::uint8_t at(std::uint8_t word) const { return memory_[word]; }
    // The bench puts bytes in place from `first` on (round the end), at once.
    void load(std::uint8_t first, std::span<const std::uint8_t> bytes);
    std::uint8_t word_address() const { return pointer_; }
    bool in_write_cycle() const;
    unsigned write_cycles() const { return write_cycles_; }

private:
    static constexpr std::uint8_t kPageBits = kPageSize - 1;

    bool selected(bool read) override;
    void received(std::uint8_t byte) override;
    std::uint8_t next_to_send() override;
    void stopped() override;

    std::array<std::uint8_t, kSize> memory_;
    std::uint8_t pointer_ = 0;
    bool word_address_next_ = false;     // the next byte written is the word address
    std::array<std::uint8_t, kPageSize> latch_{};
    std::uint8_t latched_ = 0;           // bit k: latch_[k] holds a byte for the page
    std::uint8_t page_ = 0;              // first word of the page being latched
    std::uint64_t cycle_end_ns_ = 0;
    unsigned write_cycles_ = 0;
};

}  // namespace lptbus::sim
