// The options that come before (or after) any command: which backend, which
// port, the bus delay, what to show and record, and how to build the bench.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_types.h"

namespace lptbus::tool {

// The largest --delay: each delay is that many port reads, so at 1 us per
// access `lcd init` (97 transactions) takes 56 s there. It also bounds the
// search of `timing --find`.
inline constexpr int kMaxDelay = 8'000;

// Faults to inject into the virtual bench, one option each.
struct FaultOptions {
    bool adapter_absent = false;
    bool loopback_broken = false;
    bool status_reads_ff = false;
    bool scl_stuck_low = false;
    bool sda_stuck_low = false;
    std::uint64_t scl_stretch_ns = 0;
    unsigned sda_held_for_clocks = 0;
    std::string absent_expanders;
    std::string nack_data_expanders;
    bool display_busy_forever = false;
};

struct BenchOptions {
    std::uint64_t access_ns = 1000;
    std::string expanders = "0";
    std::string adapter_port = "0x378";
    std::string devices;  // --device: more bus devices, as session/device_list.h reads them
    FaultOptions faults;
};

struct GlobalOptions {
    bool sim = false;
    std::string io;  // the way to a real port (--io): ppdev, ppdev:DEVICE or direct; empty when not named
    std::string port = "auto";
    int delay = 0;
    bool no_stretch = false;  // the master does not read SCL back (lptbus_set_clock_stretching(0))
    std::string trace;
    bool force = false;  // write --trace and --svg files through a symbolic link
    bool verbose = false;
    bool quiet = false;  // drop the library's console text ("TimeOut busy")
    bool stats = false;  // port accesses, transactions and bus time after each command
    std::string geometry = "16x2";
    std::string lcd = "0x38:classic";  // the display's expander and wiring (display/lcd_choice.h)
    BenchOptions bench;
};

void add_global_options(CLI::App& app, GlobalOptions& options);

// The bench options the user gave, by name, e.g. {"--expanders"}: they make
// sense only with --sim.
std::vector<std::string> bench_options_given(const CLI::App& app);

}  // namespace lptbus::tool
