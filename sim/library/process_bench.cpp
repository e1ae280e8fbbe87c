// The bench of a process started under `lptbus sim --`: liblptbus finds
// LPTBUS_BENCH in its environment and asks for it here, once. It lives until
// the process ends, and then leaves its report, SVG and trace behind.
#include "sim/library/process_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#if defined(_WIN32)
#  include <process.h>
#else
#  include <pthread.h>
#endif

#include "lptbus_bench.h"
#include "sim/files/output_file.h"
#include "sim/files/temporary_files.h"
#include "sim/library/bench_making.h"
#include "sim/library/bench_run.h"
#include "sim/library/report_keeper.h"
#include "sim/files/run_files.h"

namespace lptbus::sim::library::process {

namespace {

using Clock = std::chrono::steady_clock;

// The status a process leaves with when the bench could not write one of
// its files: the tool's status for a setup error.
constexpr int kExitFileNotWritten = 2;
constexpr const char* kMessagePrefix = "lptbus: ";
constexpr std::string_view kReport = "the report";
constexpr std::string_view kWatchedPicture = "the watched picture";
constexpr int kOwnerFileMode = 0600;  // empty; only its being there counts

// The live picture for --watch: looked at every kWatchStride accesses, and
// rewritten at most every kWatchPeriod when it changed.
constexpr unsigned kWatchStride = 64;
constexpr auto kWatchPeriod = std::chrono::milliseconds(50);

// Who this process is in its run.
enum class Role {
    Owner,         // the program: it writes the report and the files
    Copy,          // made by fork() from a process on a bench: a copy of that bench
    LaterProgram,  // another program of the same run, on a bench of its own
};

struct ProcessState {
    std::unique_ptr<BenchRun> run;
    std::timed_mutex lock;
    Role role = Role::Owner;
    long parent = 0;                      // for a copy: the process it was forked from
    long forking_process = 0;             // the process that called fork() last
    std::uint64_t accesses_before = 0;    // for a copy: the bench's count at the fork
    bool noted = false;                   // the note of a copy or later program is on disk
    bool results_left = false;
    std::uint64_t reported_accesses = 0;  // at the last snapshot
    std::uint64_t reported_time_ns = 0;
    bool reported = false;
    unsigned watch_countdown = kWatchStride;
    Clock::time_point watch_written{};
    std::string watch_picture;
};

// Never freed: the program's own destructors may still reach the library
// after the report is written.
ProcessState* state = nullptr;

// Set by fork() in the child; the copy takes over at its next use of the bench.
volatile std::sig_atomic_t forked = 0;

// Whether this thread is inside a use of the bench, or waiting for one: set
// before the lock is taken and cleared once it is let go, so that a signal
// handler on this thread never waits for a bench its own thread holds. A
// handler may read it: initial-exec storage is there without the loader
// having to allocate it.
#if defined(_WIN32)
thread_local volatile std::sig_atomic_t using_bench = 0;
#else
[[gnu::tls_model("initial-exec")]] thread_local volatile std::sig_atomic_t using_bench = 0;
#endif

// One use of the bench by the program.
class BenchUse {
public:
    BenchUse()
    {
        using_bench = 1;
        state->lock.lock();
    }
    ~BenchUse()
    {
        state->lock.unlock();
        using_bench = 0;
    }
    BenchUse(const BenchUse&) = delete;
    BenchUse& operator=(const BenchUse&) = delete;
};

long own_process()
{
#if defined(_WIN32)
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

void add_line(std::string& lines, const std::string& error)
{
    if (!error.empty()) lines.append(kMessagePrefix).append(error).append("\n");
}

std::uint64_t accesses_since_start()
{
    return state->run->bench().accesses() - state->accesses_before;
}

// The one line a process that writes no results leaves about itself.
std::string note()
{
    const std::string count = std::to_string(accesses_since_start());
    if (state->role == Role::Copy) {
        return "process " + std::to_string(own_process()) + ", forked from process " + std::to_string(state->parent) +
               ", ran on a copy of its bench: its " + count + " port accesses after the fork are in no report";
    }
    return "process " + std::to_string(own_process()) + ", another program of the run, ran on a bench of its own: "
           "its " + count + " port accesses are in no report";
}

// Beside the run's report when there is one, else on standard error.
void leave_note()
{
    const std::string& report_file = state->run->outputs().report_file;
    if (report_file.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s%s\n", kMessagePrefix, note().c_str());
        return;
    }
    files::write_file(note_file(report_file, own_process()), "the note", false, note() + "\n");
}

// In the child of fork(): the bench is a copy, and the files it was writing
// are the parent's, which the copy neither finishes nor removes.
void become_copy()
{
    forked = 0;
    state->parent = state->forking_process;
    state->role = Role::Copy;
    state->accesses_before = state->run->bench().accesses();
    state->noted = false;
    state->run->abandon_vcd();
    files::temporaries().forget_all();
}

void take_over_if_forked()
{
    if (forked != 0) become_copy();
}

bool writes_results()
{
    return state->role == Role::Owner;
}

void write_watch_picture()
{
    std::string picture = state->run->bench().picture();
    if (picture == state->watch_picture) return;
    state->watch_picture = std::move(picture);
    files::write_file(state->run->outputs().watch_file, kWatchedPicture, false, state->watch_picture);
}

void watch_tick()
{
    if (state->run->outputs().watch_file.empty() || --state->watch_countdown != 0) return;
    state->watch_countdown = kWatchStride;
    const auto now = Clock::now();
    if (now - state->watch_written < kWatchPeriod) return;
    state->watch_written = now;
    write_watch_picture();
}

void after_access()
{
    if (writes_results()) {
        watch_tick();
    } else if (!state->noted && state->role == Role::Copy && !state->run->outputs().report_file.empty()) {
        // Left for the tool at once, and again at exit with the count: a
        // copy may leave through _exit, or be killed.
        state->noted = true;
        leave_note();
    }
}

int read_port(void*, int address)
{
    const BenchUse use;
    take_over_if_forked();
    const int value = state->run->bench().port_read(address);
    after_access();
    return value;
}

void write_port(void*, int address, int value)
{
    const BenchUse use;
    take_over_if_forked();
    state->run->bench().port_write(address, value);
    after_access();
}

void sleep_for(void*, int milliseconds)
{
    const BenchUse use;
    take_over_if_forked();
    state->run->bench().sleep_ms(milliseconds);
    if (writes_results()) watch_tick();
}

// The program's console text still reaches its standard output, as without
// the bench; the bench counts it too.
void console_write(void*, const char* text)
{
    const BenchUse use;
    take_over_if_forked();
    state->run->bench().console_write(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

unsigned long long bench_clock(void*)
{
    const BenchUse use;
    return state->run->bench().now_ns();
}

// The first process of a run to reach a bench makes the owner file; a
// later one finds it made.
bool claims_the_report(const std::string& report_file)
{
    if (report_file.empty()) return true;
    const int fd = ::open(owner_file(report_file).c_str(), O_WRONLY | O_CREAT | O_EXCL, kOwnerFileMode);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EEXIST;
}

void at_exit()
{
    std::string errors;
    {
        const std::lock_guard guard(state->lock);
        take_over_if_forked();
        if (!writes_results()) {
            if (state->role == Role::LaterProgram || accesses_since_start() != 0) leave_note();
            return;
        }
        errors = leave_results();
    }
    if (errors.empty()) return;
    // A file asked for and not written fails the run, as it fails the tool.
    std::fflush(stdout);
    std::fputs(errors.c_str(), stderr);
    std::fflush(nullptr);
    std::_Exit(kExitFileNotWritten);
}

#if !defined(_WIN32)
// fork() copies the bench: never in the middle of a use of it.
void before_fork()
{
    state->lock.lock();
    state->forking_process = own_process();
}

void after_fork_in_parent()
{
    state->lock.unlock();
}

void after_fork_in_child()
{
    state->lock.unlock();
    forked = 1;
    drop_report_keeper_in_child();
}
#endif

}  // namespace

std::timed_mutex& bench_lock()
{
    return state->lock;
}

bool this_thread_uses_bench()
{
    return using_bench != 0;
}

const BenchOutputs& outputs()
{
    return state->run->outputs();
}

std::string leave_results()
{
    if (!writes_results() || state->results_left) return {};
    state->results_left = true;
    const BenchOutputs& out = state->run->outputs();
    std::string errors;
    // The report first: it is what is read first, and the rest may fail.
    const std::string report = out.json ? state->run->report_json() : state->run->report_text();
    if (out.report_file.empty()) {
        std::fflush(stdout);
        std::fputs(report.c_str(), stderr);
    } else {
        add_line(errors, files::write_file(out.report_file, kReport, false, report));
    }
    if (!out.svg.empty()) add_line(errors, files::write_file(out.svg, kPicture, out.follow_links, state->run->svg()));
    add_line(errors, state->run->stop_vcd());
    if (!out.watch_file.empty()) write_watch_picture();
    return errors;
}

std::optional<std::string> report_if_changed()
{
    if (!writes_results() || state->results_left) return std::nullopt;
    const Bench& bench = state->run->bench();
    if (state->reported && bench.accesses() == state->reported_accesses &&
        bench.now_ns() == state->reported_time_ns) {
        return std::nullopt;
    }
    state->reported = true;
    state->reported_accesses = bench.accesses();
    state->reported_time_ns = bench.now_ns();
    return state->run->outputs().json ? state->run->report_json() : state->run->report_text();
}

}  // namespace lptbus::sim::library::process

namespace {

namespace process = lptbus::sim::library::process;

// Builds the process's bench; LPTBUS_OK, or the error with its reason set.
int start_process_bench(const char* options)
{
    using namespace lptbus::sim::library;
    lptbus::sim::BenchOptions parsed = lptbus::sim::parse_bench_options(options == nullptr ? "" : options);
    if (!parsed.error.empty()) {
        set_last_error(parsed.error);
        return LPTBUS_ERROR_ARGUMENT;
    }
    // The picture is written at the end: a path that cannot take it is
    // refused now, before the program has done its work.
    if (!parsed.outputs.svg.empty()) {
        std::string refusal =
            lptbus::files::check_writable(parsed.outputs.svg, lptbus::sim::kPicture, parsed.outputs.follow_links);
        if (!refusal.empty()) {
            set_last_error(std::move(refusal));
            return LPTBUS_ERROR_SYSTEM;
        }
    }
    const bool owner = process::claims_the_report(parsed.outputs.report_file);
    if (!owner) {
        // The run's files are the first program's.
        parsed.outputs.trace.clear();
        parsed.outputs.svg.clear();
        parsed.outputs.watch_file.clear();
    }
    int code = LPTBUS_OK;
    std::unique_ptr<BenchRun> run = make_run(parsed, code);
    if (!run) return code;

    process::state = new process::ProcessState;
    process::state->run = std::move(run);
    process::state->role = owner ? process::Role::Owner : process::Role::LaterProgram;
    if (!owner) process::leave_note();
#if !defined(_WIN32)
    pthread_atfork(process::before_fork, process::after_fork_in_parent, process::after_fork_in_child);
#endif
    std::atexit(process::at_exit);
    if (owner) start_report_keeper(!parsed.outputs.report_file.empty());
    return LPTBUS_OK;
}

}  // namespace

extern "C" LPTBUS_BENCH_API int lptbus_bench_attach_process(const char* options, lptbus_platform* services,
                                                            unsigned long long (**now_ns)(void* context),
                                                            void** clock_context)
{
    if (services == nullptr || now_ns == nullptr || clock_context == nullptr) return LPTBUS_ERROR_ARGUMENT;
    if (process::state == nullptr) {
        if (const int started = start_process_bench(options); started != LPTBUS_OK) return started;
    }
    *services = lptbus_platform{nullptr, process::read_port, process::write_port, process::sleep_for,
                                process::console_write};
    *now_ns = process::bench_clock;
    *clock_context = nullptr;
    return LPTBUS_OK;
}
