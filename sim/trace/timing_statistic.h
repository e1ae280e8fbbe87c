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

    // A sample measured at at_ns in this transaction: where it was
    // measured matters only for a value the slot does not hold.
    void add(std::uint64_t value_ns, std::uint64_t at_ns, std::uint64_t transaction)
    {
        Slot& slot = slots_[slot_of(value_ns)];
        if (slot.value_ns == value_ns) [[likely]] {
            ++slot.samples;
            return;
        }
        add_to_slot(slot, value_ns, SamplePlace{at_ns, transaction});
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
    struct Slot {
        std::uint64_t value_ns = std::numeric_limits<std::uint64_t>::max();  // no interval is this long
        std::uint64_t samples = 0;  // not yet in the histogram
    };
    static constexpr unsigned kSlotBits = 5;

    // Fibonacci hashing: the intervals of a bus are mostly multiples of one
    // access time, which it spreads over the slots.
    static std::size_t slot_of(std::uint64_t value_ns)
    {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
        return static_cast<std::size_t>((value_ns * kGoldenRatio) >> (64 - kSlotBits));
    }

    // Out of line: a value the slot does not hold.
    [[gnu::noinline]] void add_to_slot(Slot& slot, std::uint64_t value_ns, SamplePlace place);
    Bin& bin_of(std::uint64_t value_ns) const;
    void fold() const;
    void fold(Slot& slot) const;

    // Folded in when read: the histogram is what was counted, whatever
    // const says.
    mutable std::vector<Bin> bins_;
    mutable std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
    mutable std::uint64_t count_ = 0;  // samples in the histogram
};

}  // namespace lptbus::sim::trace
