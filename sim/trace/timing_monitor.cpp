#include "sim/trace/timing_monitor.h"

namespace lptbus::sim::trace {

namespace {

double frequency_hz(std::uint64_t period_ns)
{
    return period_ns == 0 ? 0.0
                          : static_cast<double>(kNanosecondsPerSecond) / static_cast<double>(period_ns);
}

}  // namespace

TimingMonitor::TimingMonitor(bool scl, bool sda) : scl_(scl), sda_(sda) {}

void TimingMonitor::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    if (signal == Signal::Scl) {
        on_scl(time_ns, level);
    } else if (signal == Signal::Sda) {
        on_sda(time_ns, level);
    }
}

void TimingMonitor::on_scl(std::uint64_t time_ns, bool level)
{
    if (level == scl_) {
        return;
    }
    scl_ = level;
    const bool busy = state_ == BusState::Busy;
    if (level) {
        if (busy) {
            measure(TimingParameter::Low, time_ns - scl_fall_ns_, time_ns);
        }
        scl_rise_ns_ = time_ns;
        scl_rose_in_transaction_ = busy;
        condition_while_high_ = false;
        return;
    }

    if (busy) {
        if (condition_while_high_) {
            // The pulse framed a START: the clock period starts afresh.
            measure(TimingParameter::HoldStart, time_ns - start_ns_, time_ns);
            bit_clock_rise_ns_.reset();
        } else {
            ++bit_clocks_;
            measure(TimingParameter::High, time_ns - scl_rise_ns_, time_ns);
            if (sda_changed_while_low_) {
                measure(TimingParameter::SetupData, scl_rise_ns_ - sda_change_ns_, scl_rise_ns_);
            }
            if (bit_clock_rise_ns_) {
                measure(TimingParameter::ClockPeriod, scl_rise_ns_ - *bit_clock_rise_ns_, scl_rise_ns_);
            }
            bit_clock_rise_ns_ = scl_rise_ns_;
        }
    }
    scl_fall_ns_ = time_ns;
    sda_changed_while_low_ = false;
}

void TimingMonitor::on_sda(std::uint64_t time_ns, bool level)
{
    if (level == sda_) {
        return;
    }
    sda_ = level;
    if (scl_) {
        condition_while_high_ = true;
        if (level) {
            on_stop(time_ns);
        } else {
            on_start(time_ns);
        }
        return;
    }

    if (state_ == BusState::Busy && !sda_changed_while_low_) {
        measure(TimingParameter::HoldData, time_ns - scl_fall_ns_, time_ns);
    }
    sda_changed_while_low_ = true;
    sda_change_ns_ = time_ns;
}

void TimingMonitor::on_start(std::uint64_t time_ns)
{
    if (state_ == BusState::Busy) {
        ++repeated_starts_;
        if (scl_rose_in_transaction_) {
            measure(TimingParameter::SetupStart, time_ns - scl_rise_ns_, time_ns);
        }
    } else {
        state_ = BusState::Busy;
        ++transactions_;
        if (stop_ns_) {
            measure(TimingParameter::BusFree, time_ns - *stop_ns_, time_ns);
        }
    }
    start_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

void TimingMonitor::on_stop(std::uint64_t time_ns)
{
    if (state_ == BusState::Busy) {
        ++stops_;
        if (scl_rose_in_transaction_) {
            measure(TimingParameter::SetupStop, time_ns - scl_rise_ns_, time_ns);
        }
    }
    state_ = BusState::Free;
    stop_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

void TimingMonitor::measure(TimingParameter parameter, std::uint64_t value_ns, std::uint64_t time_ns)
{
    const std::size_t p = index(parameter);
    statistics_[p].add(value_ns);
    for (const BusMode mode : kBusModes) {
        if (value_ns >= mode_limits(mode).minimum(parameter)) {
            continue;
        }
        auto& violation = violations_[static_cast<std::size_t>(mode)][p];
        if (!violation) {
            violation = TimingViolation{.count = 0,
                                        .worst_ns = value_ns,
                                        .first_time_ns = time_ns,
                                        .first_transaction = transactions_,
                                        .worst_time_ns = time_ns,
                                        .worst_transaction = transactions_};
        } else if (value_ns < violation->worst_ns) {
            violation->worst_ns = value_ns;
            violation->worst_time_ns = time_ns;
            violation->worst_transaction = transactions_;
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
