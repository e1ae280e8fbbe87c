// The first bytes of a fuzz input choose the bench the rest runs on: which
// ports carry the adapter, which expanders are fitted, the display's glass,
// the access time and any combination of the bench's faults.
#pragma once

#include "fuzz_input.h"
#include "sim/config.h"

namespace lptbus::fuzz {

sim::BenchConfig choose_bench(FuzzInput& in);

// Whether the chosen faults leave the bus lines free to follow the master:
// only then must every STOP leave the bus idle.
bool lines_are_free(const sim::Faults& faults);

// Whether every bit waits out, or nearly, the library's whole clock-wait
// bound (SCL held low, or stretched close to the bound): a display operation then runs to hundreds of millions of accesses,
// so the run keeps to the bus layer.
bool clock_is_slow(const sim::BenchConfig& config);

}  // namespace lptbus::fuzz
