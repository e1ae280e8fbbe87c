#include "sim/trace/timing_monitor.h"

namespace lptbus::sim::trace {

namespace {

double frequency_hz(std::uint64_t period_ns)
{
    return period_ns == 0 ? 0.0
                          : static_cast<double>(kNanosecondsPerSecond) / static_cast<double>(period_ns);
}

// Per parameter, the largest of the modes' minimums: a sample no shorter
// meets every mode.
constexpr std::array<std::uint64_t, kTimingParameterCount> kMeetsEveryMode = [] {
    std::array<std::uint64_t, kTimingParameterCount> largest{};
    for (const TimingParameter parameter : kTimingParameters) {
        for (const BusMode mode : kBusModes) {
            const std::uint64_t minimum = mode_limits(mode).minimum(parameter);
            auto& entry = largest[static_cast<std::size_t>(parameter)];
            if (minimum > entry) entry = minimum;
        }
    }
    return largest;
}();

}  // namespace

TimingMonitor::TimingMonitor(bool scl, bool sda) : meter_(scl, sda) {}

void TimingMonitor::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    if (signal == Signal::Scl) {
        for (const Interval& interval : meter_.on_scl(time_ns, level)) {
            measure(interval);
        }
    } else if (signal == Signal::Sda) {
        for (const Interval& interval : meter_.on_sda(time_ns, level)) {
            measure(interval);
        }
    }
}

void TimingMonitor::measure(const Interval& interval)
{
    const std::size_t p = index(interval.parameter);
    const std::uint64_t value_ns = interval.ns;
    const std::uint64_t time_ns = interval.at_ns;
    const std::uint64_t transaction = meter_.transactions();
    statistics_[p].add(value_ns);
    if (value_ns >= kMeetsEveryMode[p]) {
        return;
    }
    for (const BusMode mode : kBusModes) {
        if (value_ns >= mode_limits(mode).minimum(interval.parameter)) {
            continue;
        }
        auto& violation = violations_[static_cast<std::size_t>(mode)][p];
        if (!violation) {
            violation = TimingViolation{.count = 0,
                                        .worst_ns = value_ns,
                                        .first_time_ns = time_ns,
                                        .first_transaction = transaction,
                                        .worst_time_ns = time_ns,
                                        .worst_transaction = transaction};
        } else if (value_ns < violation->worst_ns) {
            violation->worst_ns = value_ns;
            violation->worst_time_ns = time_ns;
            violation->worst_transaction = transaction;
        }
        ++violation->count;
    }
}

bool TimingMonitor::meets(BusMode mode) const
{
    for (const auto& violation : violations_[static_cast<std::size_t>(mode)]) {
        if (violation) {
            return false;
        }
    }
    return true;
}

double TimingMonitor::min_scl_hz() const
{
    return frequency_hz(statistic(TimingParameter::ClockPeriod).max_ns());
}

double TimingMonitor::typical_scl_hz() const
{
    return frequency_hz(statistic(TimingParameter::ClockPeriod).typical_ns());
}

double TimingMonitor::max_scl_hz() const
{
    return frequency_hz(statistic(TimingParameter::ClockPeriod).min_ns());
}

}  // namespace lptbus::sim::trace
