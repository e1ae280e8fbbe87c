// Minimum, typical and maximum of one timing parameter over a run. A
// bit-banged bus produces few distinct intervals, so the samples are kept as
// a histogram and the typical value is their median. The histogram is a
// sorted array of distinct values; a sample mostly repeats the one before,
// which is tried first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lptbus::sim::trace {

class TimingStatistic {
public:
    void add(std::uint64_t value_ns)
    {
        ++count_;
        if (last_ < bins_.size() && bins_[last_].value_ns == value_ns) {
            ++bins_[last_].samples;
            return;
        }
        add_to_bin(value_ns);
    }

    std::uint64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The three below are 0 while no sample has been taken.
    std::uint64_t min_ns() const { return empty() ? 0 : bins_.front().value_ns; }
    std::uint64_t max_ns() const { return empty() ? 0 : bins_.back().value_ns; }
    std::uint64_t typical_ns() const;

private:
    struct Bin {
        std::uint64_t value_ns;
        std::uint64_t samples;
    };

    void add_to_bin(std::uint64_t value_ns);

    std::vector<Bin> bins_;  // by value, ascending
    std::size_t last_ = 0;   // the bin of the last sample
    std::uint64_t count_ = 0;
};

}  // namespace lptbus::sim::trace
