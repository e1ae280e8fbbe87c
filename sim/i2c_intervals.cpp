/*
 * Measures I2C timing intervals from SCL and SDA edges: each call returns the intervals that edge
 * completes, each added with its length in nanoseconds and its end time. SDA changing while SCL is
 * high is a START (falling) or a STOP (rising) and sets state_; bit intervals are measured only
 * while the bus is busy. Both methods share the stored edge times, so edges must arrive in time
 * order.
 */
#include "sim/i2c_intervals.h"

namespace lptbus::sim {

Intervals IntervalMeter::on_scl(std::uint64_t time_ns, bool level)
{
    Intervals out;
    // A call that repeats the current level measures nothing.
    if (level == scl_) {
        return out;
    }
    scl_ = level;
    const bool busy = state_ == BusState::Busy;
    if (level) {
        if (busy) {
            out.add(TimingParameter::Low, time_ns - scl_fall_ns_, time_ns);
        }
        scl_rise_ns_ = time_ns;
        scl_rose_in_transaction_ = busy;
        condition_while_high_ = false;
        return out;
    }

    if (busy) {
        if (condition_while_high_) {
            // The pulse framed a START: the clock period starts afresh.
            out.add(TimingParameter::HoldStart, time_ns - start_ns_, time_ns);
            bit_clock_rise_ns_.reset();
        } else {
            ++bit_clocks_;
            out.add(TimingParameter::High, time_ns - scl_rise_ns_, time_ns);
            if (sda_changed_while_low_) {
                out.add(TimingParameter::SetupData, scl_rise_ns_ - sda_change_ns_, scl_rise_ns_);
            }
            // The clock period runs from rise to rise and is not measured across a START, which
            // resets bit_clock_rise_ns_.
            if (bit_clock_rise_ns_) {
                out.add(TimingParameter::ClockPeriod, scl_rise_ns_ - *bit_clock_rise_ns_, scl_rise_ns_);
            }
            bit_clock_rise_ns_ = scl_rise_ns_;
        }
    }
    scl_fall_ns_ = time_ns;
    sda_changed_while_low_ = false;
    return out;
}

Intervals IntervalMeter::on_sda(std::uint64_t time_ns, bool level)
{
    Intervals out;
    if (level == sda_) {
        return out;
    }
    sda_ = level;
    if (scl_) {
        condition_while_high_ = true;
        if (level) {
            on_stop(time_ns, out);
        } else {
            on_start(time_ns, out);
        }
        return out;
    }

    // Data hold is measured once per low phase, from the SCL fall to the first SDA change.
    if (state_ == BusState::Busy && !sda_changed_while_low_) {
        out.add(TimingParameter::HoldData, time_ns - scl_fall_ns_, time_ns);
    }
    sda_changed_while_low_ = true;
    sda_change_ns_ = time_ns;
    return out;
}

void IntervalMeter::on_start(std::uint64_t time_ns, Intervals& out)
{
    if (state_ == BusState::Busy) {
        ++repeated_starts_;
        // Example: SCL rose at 1000 ns and SDA falls at 1600 ns, so SetupStart is 600 ns.
        if (scl_rose_in_transaction_) {
            out.add(TimingParameter::SetupStart, time_ns - scl_rise_ns_, time_ns);
        }
    } else {
        state_ = BusState::Busy;
        ++transactions_;
        if (stop_ns_) {
            out.add(TimingParameter::BusFree, time_ns - *stop_ns_, time_ns);
        }
    }
    start_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

void IntervalMeter::on_stop(std::uint64_t time_ns, Intervals& out)
{
    if (state_ == BusState::Busy) {
        ++stops_;
        if (scl_rose_in_transaction_) {
            out.add(TimingParameter::SetupStop, time_ns - scl_rise_ns_, time_ns);
        }
    }
    state_ = BusState::Free;
    stop_ns_ = time_ns;
    bit_clock_rise_ns_.reset();
}

}  // namespace lptbus::sim
