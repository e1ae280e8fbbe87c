// The wires of the virtual bench that can be watched from outside: the two
// resolved bus nets, the adapter's own drivers, its interrupt input, the
// display expander's pins under their display names and the display's busy
// flag. A listener hears of a signal only when its level changes.
#pragma once

#include <cstdint>
#include <string_view>

namespace lptbus::sim {

enum class Signal : std::uint8_t {
    Scl,             // resolved SCL net
    Sda,             // resolved SDA net
    AdapterScl,      // adapter's SCL driver: 1 = pulling low
    AdapterSda,      // adapter's SDA driver: 1 = pulling low
    Interrupt,       // adapter's interrupt input (status bit 5 as read)
    E,               // display expander P0
    RW,              // P1
    RS,              // P2
    BL,              // P3
    DB4,             // P4
    DB5,             // P5
    DB6,             // P6
    DB7,             // P7
    Busy,            // display's busy flag
    Count
};

constexpr std::string_view signal_name(Signal s)
{
    constexpr std::string_view names[] = {"scl", "sda", "adapter_scl", "adapter_sda", "int",
                                          "E",   "RW",  "RS",          "BL",          "DB4",
                                          "DB5", "DB6", "DB7",         "busy"};
    return names[static_cast<std::size_t>(s)];
}

class SignalListener {
public:
    virtual ~SignalListener() = default;
    virtual void on_signal(std::uint64_t time_ns, Signal signal, bool level) = 0;
};

}  // namespace lptbus::sim
