// The display driver (lptbus_lcd_) under the fuzzer: one lptbus_lcd per
// input, set up with the input's address, wiring and geometry, and every
// driver call with any arguments. On a healthy bench, once the driver has
// initialised the display and nothing else has touched the bus since, text
// printed at a position reads back the same.
#pragma once

#include "fuzz_input.h"
#include "lptbus.h"
#include "sim/config.h"

namespace lptbus::fuzz {

class DriverCalls {
public:
    explicit DriverCalls(const sim::BenchConfig& config) : bench_(config) {}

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

    const sim::BenchConfig& bench_;
    lptbus_lcd lcd_{};
    bool set_up_ = false;
    bool initialised_ = false;  // by the driver, nothing else on the bus since
};

}  // namespace lptbus::fuzz
