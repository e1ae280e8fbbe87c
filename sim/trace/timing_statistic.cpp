#include "sim/trace/timing_statistic.h"

#include <algorithm>

namespace lptbus::sim::trace {

// The bin of a value the histogram has.
TimingStatistic::Bin& TimingStatistic::bin_of(std::uint64_t value_ns) const
{
    return *std::lower_bound(bins_.begin(), bins_.end(), value_ns,
                             [](const Bin& bin, std::uint64_t value) { return bin.value_ns < value; });
}

void TimingStatistic::fold(Slot& slot) const
{
    if (slot.samples == 0) return;
    bin_of(slot.value_ns).samples += slot.samples;
    count_ += slot.samples;
    slot.samples = 0;
}

void TimingStatistic::fold() const
{
    for (Slot& slot : slots_) fold(slot);
}

// The slot's value goes into the histogram and this one takes its place; a
// value never seen gets a bin, numbered by the samples before it.
void TimingStatistic::add_to_slot(Slot& slot, std::uint64_t value_ns, SamplePlace place)
{
    fold(slot);
    const auto at = std::lower_bound(bins_.begin(), bins_.end(), value_ns,
                                     [](const Bin& bin, std::uint64_t value) { return bin.value_ns < value; });
    if (at == bins_.end() || at->value_ns != value_ns) {
        std::uint64_t before = count_;
        for (const Slot& s : slots_) before += s.samples;
        bins_.insert(at, Bin{value_ns, 0, before, place});
    }
    slot = Slot{value_ns, 1};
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
