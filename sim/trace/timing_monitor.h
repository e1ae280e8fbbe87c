// Watches the resolved SCL and SDA nets and measures the I2C timing
// parameters between their edges, then checks them against the limits of
// standard and fast mode.
//
// Measurement points, chosen for a master that changes SDA only while SCL
// is low and holds SCL low as long as it likes:
//   - a clock "carries a bit" when SDA stays put while SCL is high; its
//     tHIGH, its tSU;DAT (last SDA change in the low period before it to
//     its rise) and its period (from the rise of the previous bit clock,
//     with no START or STOP between) are taken when SCL falls again;
//   - tLOW is every SCL low inside a transaction, and tHD;DAT is the first
//     SDA change after an SCL fall inside a transaction;
//   - a transaction runs from a START on a free bus to the next STOP; a
//     repeated START stays within it. Transactions are numbered from 1.
// Edges at the same instant count in the order they arrive, which is the
// order in which the bench resolved them.
#pragma once

#include "sim/signals.h"
#include "sim/trace/i2c_timing_limits.h"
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

class TimingMonitor : public SignalListener {
public:
    // The nets' levels when watching begins; a free bus has both high.
    explicit TimingMonitor(bool scl = true, bool sda = true);

    void on_signal(std::uint64_t time_ns, Signal signal, bool level) override;

    const TimingStatistic& statistic(TimingParameter parameter) const
    {
        return statistics_[index(parameter)];
    }
    // Set when the parameter broke the mode's limit at least once.
    const std::optional<TimingViolation>& violation(BusMode mode, TimingParameter parameter) const
    {
        return violations_[static_cast<std::size_t>(mode)][index(parameter)];
    }
    bool meets(BusMode mode) const;

    // SCL frequency in Hz from the clock periods; 0 before two bit clocks.
    double min_scl_hz() const;
    double typical_scl_hz() const;
    double max_scl_hz() const;

    std::uint64_t transactions() const { return transactions_; }
    std::uint64_t repeated_starts() const { return repeated_starts_; }
    std::uint64_t stops() const { return stops_; }
    std::uint64_t bit_clocks() const { return bit_clocks_; }

    // The statistics table and, for each mode, every violated parameter.
    void print(std::ostream& out) const;

private:
    enum class BusState : std::uint8_t { Free, Busy };

    static constexpr std::size_t index(TimingParameter parameter)
    {
        return static_cast<std::size_t>(parameter);
    }

    void on_scl(std::uint64_t time_ns, bool level);
    void on_sda(std::uint64_t time_ns, bool level);
    void on_start(std::uint64_t time_ns);
    void on_stop(std::uint64_t time_ns);
    void measure(TimingParameter parameter, std::uint64_t value_ns, std::uint64_t time_ns);

    bool scl_;
    bool sda_;
    BusState state_ = BusState::Free;

    std::uint64_t scl_rise_ns_ = 0;
    std::uint64_t scl_fall_ns_ = 0;
    std::uint64_t sda_change_ns_ = 0;
    std::uint64_t start_ns_ = 0;
    std::optional<std::uint64_t> stop_ns_;             // last STOP, for tBUF
    std::optional<std::uint64_t> bit_clock_rise_ns_;   // previous bit clock, for the period
    bool scl_rose_in_transaction_ = false;
    bool condition_while_high_ = false;  // a START or STOP since SCL rose
    bool sda_changed_while_low_ = false;

    std::uint64_t transactions_ = 0;
    std::uint64_t repeated_starts_ = 0;
    std::uint64_t stops_ = 0;
    std::uint64_t bit_clocks_ = 0;

    std::array<TimingStatistic, kTimingParameterCount> statistics_{};
    std::array<std::array<std::optional<TimingViolation>, kTimingParameterCount>, kBusModeCount>
        violations_{};
};

}  // namespace lptbus::sim::trace
