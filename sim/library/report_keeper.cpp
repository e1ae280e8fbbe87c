#include "sim/library/report_keeper.h"

#if defined(_WIN32)

namespace lptbus::sim::library {

// Windows has neither these signals nor fork(): the results are left at
// exit, and a program ended from outside leaves none.
void start_report_keeper(bool) {}
void drop_report_keeper_in_child() {}

}  // namespace lptbus::sim::library

#else

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sim/files/output_file.h"
#include "sim/files/temporary_files.h"
#include "sim/library/process_bench.h"
#include "sim/files/run_files.h"

namespace lptbus::sim::library {

namespace {

enum class Ending {
    Interrupt,  // from outside: the program could go on, but is to end
    Fault,      // from the program's own thread, which cannot go on
};

struct TakenSignal {
    int number;
    Ending ending;
};

constexpr std::array<TakenSignal, 9> kTakenSignals = {{
    {SIGINT, Ending::Interrupt},
    {SIGTERM, Ending::Interrupt},
    {SIGHUP, Ending::Interrupt},
    {SIGQUIT, Ending::Interrupt},
    {SIGSEGV, Ending::Fault},
    {SIGBUS, Ending::Fault},
    {SIGFPE, Ending::Fault},
    {SIGILL, Ending::Fault},
    {SIGABRT, Ending::Fault},
}};

// How long a faulting thread waits for the results, and how long the keeper
// waits for the bench meanwhile: a fault inside a use of the bench keeps it
// held for good, and the results are then given up.
constexpr int kFaultWaitMs = 2000;
constexpr auto kFaultLockWait = std::chrono::milliseconds(1500);
// How long an interrupted thread waits for the keeper; a guard only, for a
// keeper that cannot have the bench.
constexpr int kInterruptWaitMs = 10000;

constexpr std::string_view kSnapshot = "the report's snapshot";

std::array<volatile std::sig_atomic_t, kTakenSignals.size()> taken{};

// Handler to keeper: the number of the signal. Keeper to a handler that
// waits: one byte once the results are left (or given up).
int request_read = -1;
int request_write = -1;
int answer_read = -1;
int answer_write = -1;

void request_last_words(int signal_number)
{
    const auto byte = static_cast<unsigned char>(signal_number);
    if (::write(request_write, &byte, 1) < 0) {
        // A full pipe holds a request already.
    }
}

void wait_for_answer(int wait_ms)
{
    pollfd answer{answer_read, POLLIN, 0};
    while (::poll(&answer, 1, wait_ms) < 0 && errno == EINTR) {
    }
}

// The keeper ends the process once it has the bench. A thread inside a use
// of the bench lets it go first, and so goes on a moment; any other waits
// here, so that nothing after a raise() or kill() of its own runs, and on
// its return the signal the keeper sent ends the process.
extern "C" void on_interrupt(int signal_number)
{
    const int saved = errno;
    request_last_words(signal_number);
    if (!process::this_thread_uses_bench()) wait_for_answer(kInterruptWaitMs);
    errno = saved;
}

extern "C" void on_fault(int signal_number)
{
    request_last_words(signal_number);
    // A fault inside a use of the bench keeps it held: nothing to wait for.
    if (!process::this_thread_uses_bench()) wait_for_answer(kFaultWaitMs);
    files::temporaries().remove_all_now();
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    ::sigaction(signal_number, &defaults, nullptr);
    // Pending until this handler returns, and then fatal.
    ::raise(signal_number);
}

Ending ending_of(int signal_number)
{
    for (const TakenSignal& taken_signal : kTakenSignals) {
        if (taken_signal.number == signal_number) return taken_signal.ending;
    }
    return Ending::Interrupt;
}

void restore_default(int signal_number)
{
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    ::sigaction(signal_number, &defaults, nullptr);
}

// Lets a handler that waits return: the results are left, or given up.
void answer_handler()
{
    const unsigned char done = 1;
    if (::write(answer_write, &done, 1) < 0) {
        // The pipe is full: the handler has its answer already.
    }
}

void say(const std::string& errors)
{
    if (errors.empty()) return;
    std::fflush(stdout);
    std::fputs(errors.c_str(), stderr);
}

// The results, or as much of them as can be had: the program ends all the same.
void try_to_leave_results()
{
    try {
        say(process::leave_results());
    } catch (const std::exception&) {
        // Out of memory, most likely: the last snapshot stands.
    }
}

void leave_last_words(int signal_number)
{
    const Ending ending = ending_of(signal_number);
    std::unique_lock guard(process::bench_lock(), std::defer_lock);
    if (ending == Ending::Fault) {
        if (guard.try_lock_for(kFaultLockWait)) try_to_leave_results();
        answer_handler();
        return;
    }
    guard.lock();
    try_to_leave_results();
    // Ended as the signal would have ended it, with the bench still held:
    // nothing happens on the bench after the results. A handler waiting for
    // this has the signal blocked until it returns, and then the signal ends
    // the process.
    restore_default(signal_number);
    ::kill(::getpid(), signal_number);
    answer_handler();
}

void take_snapshot()
{
    std::optional<std::string> report;
    {
        const std::lock_guard guard(process::bench_lock());
        report = process::report_if_changed();
    }
    if (report) files::write_file(snapshot_file(process::outputs().report_file), kSnapshot, false, *report);
}

void keep(bool snapshots)
{
    const int wait_ms = snapshots ? static_cast<int>(kSnapshotPeriod.count()) : -1;
    while (true) {
        pollfd request{request_read, POLLIN, 0};
        const int ready = ::poll(&request, 1, wait_ms);
        if (ready > 0) {
            unsigned char signal_number = 0;
            if (::read(request_read, &signal_number, 1) == 1) leave_last_words(signal_number);
        } else if (ready == 0) {
            try {
                take_snapshot();
            } catch (const std::exception&) {
                // Out of memory, most likely: the program must not end for
                // a snapshot's sake; the one before stands.
            }
        }
    }
}

bool make_pipe(int& read_end, int& write_end)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    read_end = ends[0];
    write_end = ends[1];
    // The reader waits in poll(); only the writer must never block.
    ::fcntl(read_end, F_SETFL, 0);
    return true;
}

void take_signals()
{
    for (std::size_t i = 0; i < kTakenSignals.size(); ++i) {
        const TakenSignal& taken_signal = kTakenSignals[i];
        struct sigaction current {};
        if (::sigaction(taken_signal.number, nullptr, &current) != 0) continue;
        const bool left_default = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!left_default) continue;
        struct sigaction ours {};
        ours.sa_handler = taken_signal.ending == Ending::Fault ? on_fault : on_interrupt;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        if (::sigaction(taken_signal.number, &ours, nullptr) == 0) taken[i] = 1;
    }
}

}  // namespace

void start_report_keeper(bool snapshots)
{
    if (!make_pipe(request_read, request_write) || !make_pipe(answer_read, answer_write)) return;
    // The thread takes no signal of the program's: they go to its own threads.
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread(keep, snapshots).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    take_signals();
}

void drop_report_keeper_in_child()
{
    for (std::size_t i = 0; i < kTakenSignals.size(); ++i) {
        if (taken[i] == 0) continue;
        taken[i] = 0;
        struct sigaction current {};
        ::sigaction(kTakenSignals[i].number, nullptr, &current);
        const bool still_ours = current.sa_handler == on_interrupt || current.sa_handler == on_fault;
        if (still_ours) restore_default(kTakenSignals[i].number);
    }
}

}  // namespace lptbus::sim::library

#endif
