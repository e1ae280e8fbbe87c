// Watches the resolved SCL and SDA nets, measures the I2C timing parameters
// between their edges (sim/timing/i2c_intervals.h says where each is taken), keeps
// their statistics and checks them against the limits of standard and fast
// mode.
#pragma once

#include "sim/timing/i2c_intervals.h"
#include "sim/board/signals.h"
#include "sim/trace/timing_statistic.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace lptbus::sim::trace {

struct TimingViolation {
    std::uint64_t count = 0;              // samples outside the limit
    std::uint64_t worst_ns = 0;           // the most extreme of them
    std::uint64_t first_time_ns = 0;      // where the first one was measured
    std::uint64_t first_transaction = 0;
    std::uint64_t worst_time_ns = 0;      // and where the worst one was
    std::uint64_t worst_transaction = 0;
};

// Clock pulses the master went through while a device held SCL low: each
// one is lost or cut short on the wire, whatever the intervals say.
struct MissedStretches {
    std::uint64_t count = 0;
    std::uint64_t first_time_ns = 0;
    std::uint64_t first_transaction = 0;
};

class TimingMonitor : public SignalListener {
public:
    // The nets' levels when watching begins; a free bus has both high.
    explicit TimingMonitor(bool scl = true, bool sda = true);

    // On a bench the edges come in batches (SignalLog); every question
    // below first takes those still in the log.
    void on_signal(std::uint64_t time_ns, Signal signal, bool level) override;
    void on_signals(std::span<const LoggedChange> changes) override;
    SignalLog* signal_log() override { return &log_; }
    std::uint32_t signals() const override { return signal_bit(Signal::Scl) | signal_bit(Signal::Sda); }
    void on_missed_stretch(std::uint64_t time_ns) override;

    const TimingStatistic& statistic(TimingParameter parameter) const
    {
        catch_up();
        return statistics_[index(parameter)];
    }
    // Set when the parameter broke the mode's limit at least once.
    std::optional<TimingViolation> violation(BusMode mode, TimingParameter parameter) const;
    // Set when the master went on through a clock stretch at least once;
    // that breaks every mode.
    std::optional<MissedStretches> missed_stretches() const;
    bool meets(BusMode mode) const;

    // SCL frequency in Hz from the clock periods; 0 before two bit clocks.
    double min_scl_hz() const;
    double typical_scl_hz() const;
    double max_scl_hz() const;

    std::uint64_t transactions() const { return (catch_up(), meter_.transactions()); }
    std::uint64_t repeated_starts() const { return (catch_up(), meter_.repeated_starts()); }
    std::uint64_t stops() const { return (catch_up(), meter_.stops()); }
    std::uint64_t bit_clocks() const { return (catch_up(), meter_.bit_clocks()); }

    // The statistics table and, for each mode, every violated parameter.
    void print(std::ostream& out) const;

private:
    // Takes the edges still in the log: the monitor's findings are up to
    // date whatever is asked of it.
    void catch_up() const
    {
        if (!log_.empty()) const_cast<TimingMonitor*>(this)->on_signals(log_.take());
    }

    // Out of line: an entry that is not an edge of a net alone.
    [[gnu::noinline]] void on_entry(const LoggedChange& change);

    static constexpr std::size_t index(TimingParameter parameter)
    {
        return static_cast<std::size_t>(parameter);
    }

    mutable SignalLog log_;
    IntervalMeter meter_;
    std::array<TimingStatistic, kTimingParameterCount> statistics_{};
    MissedStretches missed_;
};

}  // namespace lptbus::sim::trace
