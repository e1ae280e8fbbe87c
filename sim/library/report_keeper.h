// Keeps a process bench's report on disk while the program runs, and has
// the bench leave its results when a signal ends the program: the work a
// signal handler may not do (allocate, format, write files) is done by a
// thread of the bench's own.
//
// - A snapshot of the report, when the bench changed, at most every
//   kSnapshotPeriod (sim/files/run_files.h), written whole or not at all: what is
//   left when nothing else can be, after SIGKILL.
// - SIGINT, SIGTERM, SIGHUP, SIGQUIT: the handler only wakes the thread,
//   which waits for the bench to be free, leaves the results with the bench
//   held, and ends the process with the same signal.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the faulting thread cannot go
//   on, so its handler waits a bounded time for the thread to leave the
//   results (given up when the bench stays held: the fault came from inside
//   it), removes any unfinished file, and ends the process with the signal.
// A signal the program handles or ignores itself is left to it; the handlers
// are taken only where the program left the default action.
#pragma once

namespace lptbus::sim::library {

// Starts the thread and takes the signals; snapshots only when the run has
// a report file to keep them beside.
void start_report_keeper(bool snapshots);

// In the child of fork(), where the thread is not: the signals taken get
// their default action back. Async-signal-safe.
void drop_report_keeper_in_child();

}  // namespace lptbus::sim::library
