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
// transactions. The same workload runs on any bench (the tool's `timing`),
// with the expanders that bench has.
#pragma once

#include "sim/bench.h"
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

// The expanders the workload uses, by sub-address: one to write and read, and
// one that does not answer (none when every sub-address is fitted: the
// write to it, and so the repeated START, are then left out).
struct WorkloadExpanders {
    std::uint8_t present = 1;
    std::optional<std::uint8_t> absent = 2;
};

// An expander the bench has that carries no display if there is one (else
// the display's: its pins are written back as they read, which the display
// does not notice), and the first sub-address with no expander.
WorkloadExpanders workload_expanders(const Bench& bench);

// Runs the workload through the library on whatever services are installed,
// with the port open and the delay set. `pins` is what the writes put on the
// pins; none writes back what a first read of them gave.
void run_workload(const Bench& bench, const WorkloadExpanders& expanders,
                  std::optional<int> pins = std::nullopt);

// Told of every delay tried, with what was measured at it.
using DelayProgress = std::function<void(int port_delay, const TimingMonitor& measured)>;

inline constexpr int kMaxSearchedDelay = 10'000;

// Runs the workload once at this access time and delay and returns the
// timing measured on the wire. It installs a bench of its own over whatever
// services are in use, puts those back when done, and leaves this port
// delay behind.
TimingMonitor measure_workload(std::uint64_t access_ns, int port_delay);

// Every interval on the bus grows with the delay, so meeting a mode is
// monotonic in it: each mode's smallest delay is found by bisection over
// 0 .. max_delay, about 2 log2(max_delay) workloads in all. Fast mode's
// limits are shorter than standard mode's, so its answer is searched below
// standard mode's.
DelayFinding find_port_delays(std::uint64_t access_ns, const DelayProgress& progress = {},
                              int max_delay = kMaxSearchedDelay);

}  // namespace lptbus::sim::trace
