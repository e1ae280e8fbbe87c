// The bench of a process that finds LPTBUS_BENCH in its environment
// (`lptbus sim --`, or the variable set by hand): one for the whole process,
// used by the library's services from any of the program's threads, by the
// report keeper's thread, and at the process's exit.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "sim/options/bench_options.h"

namespace lptbus::sim::library::process {

// Held by every use of the bench below.
std::timed_mutex& bench_lock();

// Whether the calling thread is inside a use of the bench by the program
// (a port access, a sleep), or waiting to begin one: a signal handler must
// not wait for the bench then. Async-signal-safe.
bool this_thread_uses_bench();

const BenchOutputs& outputs();

// The results of the run: the report, the picture, the end of the trace and
// the last watched picture, written once; a later call does nothing. Empty,
// or why a file could not be written, a line each. Nothing in a process
// that writes no results (a copy made by fork(), or a later program of the
// same run), which leaves its note instead.
std::string leave_results();

// The report as it stands, when the bench changed since the last call and
// the results are not left yet; else nothing.
std::optional<std::string> report_if_changed();

}  // namespace lptbus::sim::library::process
