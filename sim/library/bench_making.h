// Building a bench from its option words, for lptbus_bench_create and for a
// process's own bench alike, with the reason lptbus_bench_error() gives
// when that fails.
#pragma once

#include <memory>
#include <string>

#include "sim/options/bench_options.h"
#include "sim/library/bench_run.h"

namespace lptbus::sim::library {

// Why the last failing call of this thread failed; cleared by one that succeeds.
void set_last_error(std::string reason);

// The bench the options describe, with its trace started, or nullptr with
// `code` LPTBUS_ERROR_ARGUMENT (words that describe no bench) or
// LPTBUS_ERROR_SYSTEM (a trace that cannot be written) and the reason set.
std::unique_ptr<BenchRun> make_run(const BenchOptions& options, int& code);

}  // namespace lptbus::sim::library
