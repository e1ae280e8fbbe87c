// The fuzzer's bytes, read front to back. Past the end every read gives 0, so
// a short input still makes a whole, valid run.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace lptbus::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    int byte() { return empty() ? 0 : data_[position_++]; }
    bool flag() { return (byte() & 1) != 0; }
    int below(int limit) { return byte() % limit; }

    // Any 32-bit value, weighted towards the ones that find faults: the
    // extremes, small numbers either side of zero, and the bytes themselves.
    int integer()
    {
        switch (byte() % 8) {
        case 0: return INT_MIN;
        case 1: return INT_MAX;
        case 2: return -1 - byte();
        case 3: return static_cast<int>(word32());
        default: return byte();
        }
    }

    std::uint32_t word32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << CHAR_BIT | static_cast<std::uint32_t>(byte());
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace lptbus::fuzz
