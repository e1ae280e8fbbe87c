// Finds the smallest port delay at which the bus meets the I2C timing rules
// of each speed mode, for a given time of one port access. The only speed
// setting of the library is the delay, counted in port reads, so the answer
// depends on how long a port access takes on the machine at hand.
//
// The workload, on a fresh bench with expanders at sub-addresses 0 and 1:
// a write to expander 1, a read of it, a write to the absent sub-address 2
// (not acknowledged and left open) and another read of expander 1, which
// therefore begins with a repeated START, and a two-byte read of it whose
// first byte the master acknowledges. Together they show every interval the
// bus master makes: sent and received bits, the slave's and the master's
// acknowledge, START, repeated START, STOP and the bus free time between
// transactions.
#pragma once

#include "sim/trace/timing_monitor.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace lptbus::sim::trace {

struct DelayChoice {
    int port_delay = 0;
    double max_scl_hz = 0;      // from the shortest clock period
    double typical_scl_hz = 0;  // from the median clock period
};

struct DelayFinding {
    std::optional<DelayChoice> standard;  // unset when no delay up to the bound meets it
    std::optional<DelayChoice> fast;
};

// Told of every delay tried, with what was measured at it.
using DelayProgress = std::function<void(int port_delay, const TimingMonitor& measured)>;

inline constexpr int kMaxSearchedDelay = 10'000;

// Runs the workload once at this access time and delay and returns the
// timing measured on the wire. It installs a bench of its own over whatever
// services are in use, puts those back when done, and leaves this port
// delay behind.
TimingMonitor measure_workload(std::uint64_t access_ns, int port_delay);

// Tries delays 0, 1, 2, ... up to max_delay. Every interval on the bus grows
// with the delay, so the search ends at the first delay that meets standard
// mode, which also meets fast mode.
DelayFinding find_port_delays(std::uint64_t access_ns, const DelayProgress& progress = {},
                              int max_delay = kMaxSearchedDelay);

}  // namespace lptbus::sim::trace
