#include "sim/trace/timing_monitor.h"

namespace lptbus::sim::trace {

namespace {

double frequency_hz(std::uint64_t period_ns)
{
    return period_ns == 0 ? 0.0
                          : static_cast<double>(kNanosecondsPerSecond) / static_cast<double>(period_ns);
}

}  // namespace

TimingMonitor::TimingMonitor(bool scl, bool sda) : meter_(scl, sda) {}

void TimingMonitor::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    // Told by anyone, so checked: a "change" to the level a net already
    // has is ignored.
    catch_up();
    on_entry(logged_change(time_ns, change_code(signal, level)));
}

// The hot path: the meter is a local through the batch, and only the nets'
// edges are looked at here, each a change: the bench logs a net when it
// resolves to the other level. The sink's captures do not leave the loop, so
// that the meter's fields need not be reloaded after every sample counted.
void TimingMonitor::on_signals(std::span<const LoggedChange> changes)
{
    IntervalMeter meter = meter_;
    TimingStatistic* const statistics = statistics_.data();
    const auto measure = [statistics, &meter](TimingParameter parameter, std::uint64_t ns, std::uint64_t at_ns) {
        TimingStatistic& statistic = statistics[index(parameter)];
        if (!statistic.count(ns)) statistic.add_new(ns, at_ns, meter.transactions());
    };
    for (const LoggedChange& change : changes) {
        // SCL's edges first: they are most of them.
        const std::uint8_t code = logged_code(change);
        if (code <= change_code(Signal::Scl, true)) {
            if (code == change_code(Signal::Scl, true)) {
                meter.on_scl_change(logged_time(change), true, measure);
            } else {
                meter.on_scl_change(logged_time(change), false, measure);
            }
        } else if (code <= change_code(Signal::Sda, true)) {
            if (code == change_code(Signal::Sda, true)) {
                meter.on_sda_change(logged_time(change), true, measure);
            } else {
                meter.on_sda_change(logged_time(change), false, measure);
            }
        } else {
            meter_ = meter;
            on_entry(change);
            meter = meter_;
        }
    }
    meter_ = meter;
}

// Any other entry: an adapter step or another signal's change, or a change
// told one at a time.
void TimingMonitor::on_entry(const LoggedChange& change)
{
    const auto measure = [this](TimingParameter parameter, std::uint64_t ns, std::uint64_t at_ns) {
        statistics_[index(parameter)].add(ns, SamplePlace{at_ns, meter_.transactions()});
    };
    for_each_change(change, [this, &measure](std::uint64_t time_ns, Signal signal, bool level) {
        if (signal == Signal::Scl) {
            meter_.on_scl(time_ns, level, measure);
        } else if (signal == Signal::Sda) {
            meter_.on_sda(time_ns, level, measure);
        }
    });
}

void TimingMonitor::on_missed_stretch(std::uint64_t time_ns)
{
    catch_up();
    if (missed_.count++ == 0) {
        missed_.first_time_ns = time_ns;
        missed_.first_transaction = meter_.transactions();
    }
}

std::optional<MissedStretches> TimingMonitor::missed_stretches() const
{
    catch_up();
    if (missed_.count == 0) return std::nullopt;
    return missed_;
}

// The samples under the limit are the histogram's lowest bins: the worst is
// the first of them, the first violation the one measured earliest.
std::optional<TimingViolation> TimingMonitor::violation(BusMode mode, TimingParameter parameter) const
{
    const std::uint64_t limit = mode_limits(mode).minimum(parameter);
    const auto& bins = statistic(parameter).bins();
    if (bins.empty() || bins.front().value_ns >= limit) {
        return std::nullopt;
    }
    const TimingStatistic::Bin* first = &bins.front();
    std::uint64_t count = 0;
    for (const auto& bin : bins) {
        if (bin.value_ns >= limit) {
            break;
        }
        count += bin.samples;
        if (bin.first_sample < first->first_sample) {
            first = &bin;
        }
    }
    const TimingStatistic::Bin& worst = bins.front();
    return TimingViolation{.count = count,
                           .worst_ns = worst.value_ns,
                           .first_time_ns = first->first_place.time_ns,
                           .first_transaction = first->first_place.transaction,
                           .worst_time_ns = worst.first_place.time_ns,
                           .worst_transaction = worst.first_place.transaction};
}

bool TimingMonitor::meets(BusMode mode) const
{
    if (missed_stretches()) return false;
    for (const TimingParameter parameter : kTimingParameters) {
        if (violation(mode, parameter)) {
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
