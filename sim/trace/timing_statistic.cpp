#include "sim/trace/timing_statistic.h"

#include <algorithm>

namespace lptbus::sim::trace {

// The bin of a value the histogram has.
TimingStatistic::Bin& TimingStatistic::bin_of(std::uint64_t value_ns) const
{
    return *std::lower_bound(bins_.begin(), bins_.end(), value_ns,
                             [](const Bin& bin, std::uint64_t value) { return bin.value_ns < value; });
}

void TimingStatistic::fold(std::size_t slot) const
{
    std::uint64_t& samples = slot_samples_[slot];
    if (samples == 0) return;
    bin_of(slot_values_[slot]).samples += samples;
    count_ += samples;
    samples = 0;
}

void TimingStatistic::fold() const
{
    for (std::size_t slot = 0; slot < kSlots; ++slot) fold(slot);
}

void TimingStatistic::add_new(std::uint64_t value_ns, std::uint64_t at_ns, std::uint64_t transaction)
{
    const std::size_t slot = slot_of(value_ns);
    fold(slot);
    const auto at = std::lower_bound(bins_.begin(), bins_.end(), value_ns,
                                     [](const Bin& bin, std::uint64_t value) { return bin.value_ns < value; });
    if (at == bins_.end() || at->value_ns != value_ns) {
        std::uint64_t before = count_;
        for (const std::uint64_t samples : slot_samples_) before += samples;
        bins_.insert(at, Bin{value_ns, 0, before, SamplePlace{at_ns, transaction}});
    }
    slot_values_[slot] = value_ns;
    slot_samples_[slot] = 1;
}

std::uint64_t TimingStatistic::typical_ns() const
{
    fold();
    // Lower median: the value of sample number (count - 1) / 2 in order.
    std::uint64_t remaining = (count_ + 1) / 2;
    for (const Bin& bin : bins_) {
        if (bin.samples >= remaining) {
            return bin.value_ns;
        }
        remaining -= bin.samples;
    }
    return 0;
}

}  // namespace lptbus::sim::trace
