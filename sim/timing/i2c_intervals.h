// Measures the I2C timing parameters between the edges of SCL and SDA, as
// they happen, and hands each finished interval to the caller.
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/timing/i2c_timing_limits.h"

namespace lptbus::sim {

struct Interval {
    TimingParameter parameter = TimingParameter::Low;
    std::uint64_t ns = 0;       // its length
    std::uint64_t at_ns = 0;    // when it was measured
};

// The intervals one edge finishes: at most three (tHIGH, tSU;DAT and the
// clock period when a bit clock ends).
class Intervals {
public:
    const Interval* begin() const { return items_.data(); }
    const Interval* end() const { return items_.data() + count_; }
    void add(TimingParameter parameter, std::uint64_t ns, std::uint64_t at_ns)
    {
        items_[count_++] = Interval{parameter, ns, at_ns};
    }

private:
    std::array<Interval, 3> items_{};
    std::size_t count_ = 0;
};

// Each finished interval goes to a sink called as
// sink(TimingParameter, ns, at_ns), in the order listed above; the meter is
// in the header so that a sink that does little costs little.
class IntervalMeter {
public:
    // The nets' levels when measuring begins; a free bus has both high.
    explicit IntervalMeter(bool scl = true, bool sda = true) : scl_(scl), sda_(sda) {}

    // An edge of either net; a "change" to the level a net already has is
    // ignored. Always inlined: a caller that runs a batch of edges keeps
    // the meter's state in registers.
    template <typename Sink>
    [[gnu::always_inline]] void on_scl(std::uint64_t time_ns, bool level, Sink&& sink)
    {
        if (level != scl_) on_scl_change(time_ns, level, sink);
    }
    template <typename Sink>
    [[gnu::always_inline]] void on_sda(std::uint64_t time_ns, bool level, Sink&& sink)
    {
        if (level != sda_) on_sda_change(time_ns, level, sink);
    }
    // The same for a caller that knows the net moved: a bench's log holds
    // only the levels its nets resolved to when they changed.
    template <typename Sink>
    [[gnu::always_inline]] void on_scl_change(std::uint64_t time_ns, bool level, Sink&& sink);
    template <typename Sink>
    [[gnu::always_inline]] void on_sda_change(std::uint64_t time_ns, bool level, Sink&& sink);

    // The same, the intervals handed back together.
    Intervals on_scl(std::uint64_t time_ns, bool level);
    Intervals on_sda(std::uint64_t time_ns, bool level);

    std::uint64_t transactions() const { return transactions_; }
    std::uint64_t repeated_starts() const { return repeated_starts_; }
    std::uint64_t stops() const { return stops_; }
    std::uint64_t bit_clocks() const { return bit_clocks_; }

private:
    enum class BusState : std::uint8_t { Free, Busy };

    template <typename Sink>
    [[gnu::always_inline]] void on_start(std::uint64_t time_ns, Sink& sink);
    template <typename Sink>
    [[gnu::always_inline]] void on_stop(std::uint64_t time_ns, Sink& sink);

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
};

template <typename Sink>
inline void IntervalMeter::on_scl_change(std::uint64_t time_ns, bool level, Sink&& sink)
{
    scl_ = level;
    const bool busy = state_ == BusState::Busy;
    if (level) {
        if (busy) {
            sink(TimingParameter::Low, time_ns - scl_fall_ns_, time_ns);
        }
        scl_rise_ns_ = time_ns;
        scl_rose_in_transaction_ = busy;
        condition_while_high_ = false;
        return;
    }

    if (busy) {
        if (condition_while_high_) {
            // The pulse framed a START: the clock period starts afresh.
            sink(TimingParameter::HoldStart, time_ns - start_ns_, time_ns);
            bit_clock_rise_ns_.reset();
        } else {
            ++bit_clocks_;
            sink(TimingParameter::High, time_ns - scl_rise_ns_, time_ns);
            if (sda_changed_while_low_) {
                sink(TimingParameter::SetupData, scl_rise_ns_ - sda_change_ns_, scl_rise_ns_);
            }
            if (bit_clock_rise_ns_) {
                sink(TimingParameter::ClockPeriod, scl_rise_ns_ - *bit_clock_rise_ns_, scl_rise_ns_);
            }
            bit_clock_rise_ns_ = scl_rise_ns_;
        }
    }
    scl_fall_ns_ = time_ns;
    sda_changed_while_low_ = false;
}

template <typename Sink>
inline void IntervalMeter::on_sda_change(std::uint64_t time_ns, bool level, Sink&& sink)
{
    sda_ = level;
    if (scl_) {
        condition_while_high_ = true;
        if (level) {
            on_stop(time_ns, sink);
        } else {
            on_start(time_ns, sink);
        }
        return;
    }

    if (state_ == BusState::Busy && !sda_changed_while_low_) {
        sink(TimingParameter::HoldData, time_ns - scl_fall_ns_, time_ns);
    }
    sda_changed_while_low_ = true;
    sda_change_ns_ = time_ns;
}

template <typename Sink>
inline void IntervalMeter::on_start(std::uint64_t time_ns, Sink& sink)
{
    if (state_ == BusState::Busy) {
        ++repeated_starts_;
        if (scl_rose_in_transaction_) {
            sink(TimingParameter::SetupStart, time_ns - scl_rise_ns_, time_ns);
        }
    } else {
        state_ = BusState::Busy;
        ++transactions_;
        if (stop_ns_) {
            sink(TimingParameter::BusFree, time_ns - *stop_ns_, time_ns);
        }
    }
    start_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

template <typename Sink>
inline void IntervalMeter::on_stop(std::uint64_t time_ns, Sink& sink)
{
    if (state_ == BusState::Busy) {
        ++stops_;
        if (scl_rose_in_transaction_) {
            sink(TimingParameter::SetupStop, time_ns - scl_rise_ns_, time_ns);
        }
    }
    state_ = BusState::Free;
    stop_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

}  // namespace lptbus::sim
