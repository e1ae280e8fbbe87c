// The options that come before (or after) any command: which backend, which
// port, the bus delay, what to show and record, and how to build the bench.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/cli_types.h"

namespace lptbus::tool {

// The largest --delay: each delay is that many port reads, so at 1 us per
// access `lcd init` (97 transactions) takes 56 s there. It also bounds the
// search of `timing --find`.
inline constexpr int kMaxDelay = 8'000;

// The bench options given, the bench's hardware and faults as the bench's
// own table has them (sim/options/bench_option_table.h): the value of each, as
// typed; "" for a switch.
struct BenchOptions {
    std::map<std::string, std::string, std::less<>> given;

    // The simulated time of one port access: the --access-ns given, or its
    // default.
    std::uint64_t access_ns() const;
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
    std::string lcd = "0x38:classic";  // the display's expander and wiring (options/lcd_choice.h)
    BenchOptions bench;
};

void add_global_options(CLI::App& app, GlobalOptions& options);

// The bench options the user gave, by name, e.g. {"--expanders"}: they make
// sense only with --sim.
std::vector<std::string> bench_options_given(const CLI::App& app);

}  // namespace lptbus::tool
