// The display driver (lptbus_lcd_) under the fuzzer: one lptbus_lcd per
// input, set up with the input's address, wiring and geometry, and every
// driver call with any arguments. On a healthy bench, once the driver has
// initialised the display and nothing else has touched the bus since, text
// printed at a position reads back the same, and every call that succeeds
// on the bus was seen there, all of it acknowledged by the display's
// expander.
#pragma once

#include "bus_witness.h"
#include "fuzz_input.h"
#include "lptbus.h"
#include "sim/config.h"

namespace lptbus::fuzz {

class DriverCalls {
public:
    DriverCalls(const sim::BenchConfig& config, BusWitness& witness) : bench_(config), witness_(witness) {}

    // One driver call; returns its name. display_healthy says whether the
    // bench would let the display answer as it should right now.
    const char* call(FuzzInput& in, bool display_healthy);

    // Something else drove the bus or the port: the display may be in any
    // state (another mode, half a nibble latched) until the driver
    // initialises it again.
    void disturbed() { initialised_ = false; }

private:
    void set_up(FuzzInput& in);
    bool matches_bench() const;
    int print_and_read_back(FuzzInput& in, bool display_healthy);
    const char* call_set_up(FuzzInput& in);

    // A call that reports OK after going on the bus was seen there.
    void require_witnessed(int status, const char* name, bool on_bus) const;

    const sim::BenchConfig& bench_;
    BusWitness& witness_;
    lptbus_lcd lcd_{};
    bool set_up_ = false;
    bool initialised_ = false;  // by the driver, nothing else on the bus since
};

}  // namespace lptbus::fuzz
