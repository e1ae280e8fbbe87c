#include "sim/trace/timing_statistic.h"

namespace lptbus::sim::trace {

std::uint64_t TimingStatistic::typical_ns() const
{
    // Lower median: the value of sample number (count - 1) / 2 in order.
    std::uint64_t remaining = (count_ + 1) / 2;
    for (const auto& [value, samples] : histogram_) {
        if (samples >= remaining) {
            return value;
        }
        remaining -= samples;
    }
    return 0;
}

}  // namespace lptbus::sim::trace
