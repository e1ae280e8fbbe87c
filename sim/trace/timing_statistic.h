// Minimum, typical and maximum of one timing parameter over a run. A
// bit-banged bus produces few distinct intervals, so the samples are kept as
// a histogram and the typical value is their median.
#pragma once

#include <cstdint>
#include <map>

namespace lptbus::sim::trace {

class TimingStatistic {
public:
    void add(std::uint64_t value_ns) { ++histogram_[value_ns]; ++count_; }

    std::uint64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The three below are 0 while no sample has been taken.
    std::uint64_t min_ns() const { return empty() ? 0 : histogram_.begin()->first; }
    std::uint64_t max_ns() const { return empty() ? 0 : histogram_.rbegin()->first; }
    std::uint64_t typical_ns() const;

private:
    std::map<std::uint64_t, std::uint64_t> histogram_;  // value -> samples
    std::uint64_t count_ = 0;
};

}  // namespace lptbus::sim::trace
