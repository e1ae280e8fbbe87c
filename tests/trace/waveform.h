// Draws an I2C waveform edge by edge, the way a bit-banged master does it:
// SDA changes only while SCL is low, every interval taken from a profile.
#pragma once

#include "sim/board/signals.h"

#include <cstdint>

namespace lptbus::sim::trace::testing {

struct WaveProfile {
    std::uint64_t low;          // SCL low
    std::uint64_t high;         // SCL high in a bit clock
    std::uint64_t hold_data;    // SCL fall to the SDA change, in the low
    std::uint64_t hold_start;   // START's SDA fall to SCL fall
    std::uint64_t setup_start;  // SCL rise to a repeated START's SDA fall
    std::uint64_t setup_stop;   // SCL rise to STOP's SDA rise
    std::uint64_t bus_free;     // STOP to the next START
};

class Waveform {
public:
    Waveform(SignalListener& listener, const WaveProfile& profile) : listener_(listener), p_(profile) {}

    std::uint64_t now() const { return now_; }
    // Changes the profile for what is drawn from here on.
    void use(const WaveProfile& profile) { p_ = profile; }

    // From a free bus, after bus_free has passed since the last STOP.
    void start()
    {
        edge(p_.bus_free, Signal::Sda, false);
        edge(p_.hold_start, Signal::Scl, false);
    }
    void repeated_start()
    {
        low_period(true);
        edge(p_.setup_start, Signal::Sda, false);
        edge(p_.hold_start, Signal::Scl, false);
    }
    void byte(std::uint8_t value, bool ack)
    {
        constexpr unsigned kFirstBit = 0x80;  // most significant first
        for (unsigned mask = kFirstBit; mask != 0; mask >>= 1) {
            clock((value & mask) != 0);
        }
        clock(!ack);
    }
    void stop()
    {
        low_period(false);
        edge(p_.setup_stop, Signal::Sda, true);
    }

private:
    void clock(bool sda)
    {
        low_period(sda);
        edge(p_.high, Signal::Scl, false);
    }
    // From the SCL fall: SDA to its level, then SCL up at the end of the low.
    void low_period(bool sda)
    {
        if (sda != sda_) {
            edge(p_.hold_data, Signal::Sda, sda);
            edge(p_.low - p_.hold_data, Signal::Scl, true);
        } else {
            edge(p_.low, Signal::Scl, true);
        }
    }
    void edge(std::uint64_t after, Signal signal, bool level)
    {
        now_ += after;
        (signal == Signal::Sda ? sda_ : scl_) = level;
        listener_.on_signal(now_, signal, level);
    }

    SignalListener& listener_;
    WaveProfile p_;
    std::uint64_t now_ = 0;
    bool scl_ = true;
    bool sda_ = true;
};

}  // namespace lptbus::sim::trace::testing
