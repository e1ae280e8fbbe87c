// Minimum, typical and maximum of one timing parameter over a run. A
// bit-banged bus produces few distinct intervals, so the samples are kept as
// a histogram and the typical value is their median. The histogram is a
// sorted array of distinct values, each with where it was first measured.
// In front of it a small table, one slot per value's hash, counts the
// values met before: a sample is a multiply and a compare, and the counts
// go into the histogram when it is read. Everything else (the limits a
// value breaks, where it first broke them) is worked out from the
// histogram when asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace lptbus::sim::trace {

// Where a sample was measured: its simulated time and transaction.
struct SamplePlace {
    std::uint64_t time_ns = 0;
    std::uint64_t transaction = 0;
};

class TimingStatistic {
public:
    struct Bin {
        std::uint64_t value_ns;
        std::uint64_t samples;
        std::uint64_t first_sample;  // the number of the first (0 upwards)
        SamplePlace first_place;
    };

    void add(std::uint64_t value_ns, const SamplePlace& place)
    {
        if (!count(value_ns)) add_new(value_ns, place);
    }
    // The usual sample, a value its slot holds: counted, and true. Where
    // it was measured matters only for the others, which go to add_new.
    bool count(std::uint64_t value_ns)
    {
        const std::size_t slot = slot_of(value_ns);
        if (slot_values_[slot] != value_ns) return false;
        ++slot_samples_[slot];
        return true;
    }
    // Out of line: a value its slot does not hold. The slot's value goes
    // into the histogram and this one takes its place; a value never seen
    // gets a bin, numbered by the samples before it.
    [[gnu::noinline]] void add_new(std::uint64_t value_ns, std::uint64_t at_ns, std::uint64_t transaction);
    void add_new(std::uint64_t value_ns, const SamplePlace& place)
    {
        add_new(value_ns, place.time_ns, place.transaction);
    }

    std::uint64_t count() const { return (fold(), count_); }
    bool empty() const { return count() == 0; }
    // The three below are 0 while no sample has been taken.
    std::uint64_t min_ns() const { return empty() ? 0 : bins_.front().value_ns; }
    std::uint64_t max_ns() const { return empty() ? 0 : bins_.back().value_ns; }
    std::uint64_t typical_ns() const;

    // By value, ascending.
    const std::vector<Bin>& bins() const { return (fold(), bins_); }

private:
    static constexpr unsigned kSlotBits = 5;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    using SlotValues = std::array<std::uint64_t, kSlots>;
    static constexpr SlotValues kNoValues = [] {
        SlotValues values{};
        values.fill(std::numeric_limits<std::uint64_t>::max());  // no interval is this long
        return values;
    }();

    // Fibonacci hashing of the low 32 bits (a multiply by an immediate):
    // the intervals of a bus are mostly multiples of one access time, which
    // it spreads over the slots.
    static std::size_t slot_of(std::uint64_t value_ns)
    {
        constexpr std::uint32_t kGoldenRatio = 0x9E3779B9;
        return (static_cast<std::uint32_t>(value_ns) * kGoldenRatio) >> (32 - kSlotBits);
    }

    Bin& bin_of(std::uint64_t value_ns) const;
    void fold() const;
    void fold(std::size_t slot) const;

    // Folded in when read: the histogram is what was counted, whatever
    // const says. A slot's value and its count are in two arrays, each
    // reached with the slot's number as a scaled index.
    mutable std::vector<Bin> bins_;
    mutable SlotValues slot_values_ = kNoValues;
    mutable std::array<std::uint64_t, kSlots> slot_samples_{};  // not yet in the histogram
    mutable std::uint64_t count_ = 0;  // samples in the histogram
};

}  // namespace lptbus::sim::trace
