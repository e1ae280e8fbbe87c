// timing: how the bus master's timing compares with the I2C rules, measured
// on the session's bench (its devices, faults, port delay and access time);
// --find searches the smallest delay for each speed mode on benches of its
// own.
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "commands/commands.h"
#include "output/progress.h"
#include "output/timing_summary.h"
#include "sim/trace/delay_finder.h"

namespace lptbus::tool {

namespace {

using namespace sim;
using namespace sim::trace;

// Only printed, in the report's header: it names the traffic run_workload sends, which is what the
// measured figures come from.
constexpr std::string_view kWorkload =
    "an expander write and read, a write to an absent expander, a read after a repeated START, "
    "a two-byte read";

// Index 0 is both the --mode default and the one name the callback maps to Standard; every other
// accepted name becomes Fast, so the order of this array matters.
constexpr std::string_view kModeNames[] = {"standard", "fast"};

// The listener is attached only around the workload, so the monitor sees that traffic and nothing
// else the bench does. The figures are printed before any check, so they appear even when the run
// ends in an error.
int report(Session& session, BusMode mode)
{
    Bench& bench = session.bench("timing");
    session.open_port();
    TimingMonitor measured(bench.scl(), bench.sda());
    bench.add_listener(&measured);
    run_workload(bench, workload_expanders(bench));
    bench.remove_listener(&measured);

    const auto& options = session.options();
    std::ostream& out = session.out();
    out << "port delay " << options.delay << ", port access " << options.bench.access_ns() << " ns"
        << (options.no_stretch ? ", SCL not read back" : "") << "; workload: " << kWorkload << '\n';
    measured.print(out);
    // With no clock pulse there is nothing to hold against the mode's limits, so this check comes
    // before meets().
    if (measured.bit_clocks() == 0) throw no_answer("no clock pulse reached the bus: nothing was measured");
    // The suggested --find command carries --no-stretch when this run had it, so the search runs
    // under the same SCL read-back setting.
    if (!measured.meets(mode)) {
        std::string message = "the bus does not meet ";
        message += mode_limits(mode).name;
        message += " at --delay " + std::to_string(options.delay);
        message += options.no_stretch ? "; 'lptbus --sim --no-stretch timing --find' finds a delay that does"
                                      : "; 'lptbus --sim timing --find' finds a delay that does";
        throw no_answer(message);
    }
    return kExitOk;
}

// An empty choice means the search went up to kMaxDelay without any delay meeting this mode.
void print_choice(std::ostream& out, BusMode mode, const std::optional<DelayChoice>& choice)
{
    out << mode_limits(mode).name << ": ";
    if (!choice) {
        out << "no delay up to " << kMaxDelay << " meets it\n";
        return;
    }
    out << "--delay " << choice->port_delay << " (SCL " << kilohertz(choice->typical_scl_hz) << " typical, "
        << kilohertz(choice->max_scl_hz) << " max)\n";
}

// The session's own bench first: a fault that breaks the bus there (no
// adapter, a stuck line, a clock stretched past the bound) is the answer,
// as it is for a plain timing run. The search's fresh benches have none.
void check_bus(Session& session)
{
    Bench& bench = session.bench("timing --find");
    session.open_port();
    TimingMonitor measured(bench.scl(), bench.sda());
    bench.add_listener(&measured);
    run_workload(bench, workload_expanders(bench));
    bench.remove_listener(&measured);
    if (measured.bit_clocks() == 0) throw no_answer("no clock pulse reached the bus: nothing was measured");
    // Asked after the workload has run on the session's bench; a clock fault becomes a line_fault
    // with the SCL advice appended.
    if (const std::optional<std::string> clock = session.clock_fault()) throw line_fault(*clock + "; " + kSclAdvice);
}

// check_bus runs first, so a fault on the session's bench stops the command before any search. The
// access time comes from the session, so the search's benches match the port speed given.
int find(Session& session)
{
    check_bus(session);
    const std::uint64_t access_ns = session.options().bench.access_ns();
    DelayFinding finding;
    {
        // The block ends the progress line's life before take_library_back and before the results
        // are printed.
        ProgressLine progress;
        const auto show = [&progress](int delay, const TimingMonitor& measured) {
            progress.show("trying --delay " + std::to_string(delay) + ": SCL " + kilohertz(measured.typical_scl_hz()) +
                          " typical; standard mode " + (measured.meets(BusMode::Standard) ? "met" : "not met") +
                          ", fast mode " + (measured.meets(BusMode::Fast) ? "met" : "not met"));
        };
        // The callback runs for each delay tried; kMaxDelay bounds the search, and a mode not met
        // by then leaves its field empty.
        finding = find_port_delays(access_ns, show, kMaxDelay);
    }
    session.take_library_back();

    std::ostream& out = session.out();
    out << "smallest port delay for each speed mode, at " << access_ns << " ns per port access"
        << (session.options().no_stretch ? ", SCL not read back" : "") << ":\n";
    for (const BusMode mode : kBusModes) {
        // Any mode other than Standard takes the fast finding.
        print_choice(out, mode, mode == BusMode::Standard ? finding.standard : finding.fast);
    }
    return kExitOk;
}

}  // namespace

void add_timing_command(CLI::App& app, CommandChoice& choice)
{
    // Held by shared_ptr so the option bindings and the callback's lambda still reach them after
    // this function returns.
    auto search = std::make_shared<bool>(false);
    auto mode = std::make_shared<std::string>(kModeNames[0]);
    auto* timing = app.add_subcommand(
        "timing", "I2C timing on the bench for --delay and --access-ns; exit status 1 when --mode is not met");
    timing->add_flag("--find", *search, "Find the smallest --delay that meets standard and fast mode");
    // By name only, in any case: the modes' numbers are no names.
    timing->add_option("--mode", *mode, "The speed mode the bus must meet: standard (100 kHz) or fast (400 kHz)")
        ->transform(CLI::IsMember({std::string(kModeNames[0]), std::string(kModeNames[1])}, CLI::ignore_case))
        ->default_str(std::string(kModeNames[0]));
    // The ignore_case transform leaves the listed spelling in *mode, so "STANDARD" still compares
    // equal to kModeNames[0].
    timing->callback([&choice, search, mode] {
        const BusMode chosen = *mode == kModeNames[0] ? BusMode::Standard : BusMode::Fast;
        choice.action = [search, chosen](Session& s) { return *search ? find(s) : report(s, chosen); };
    });
}

}  // namespace lptbus::tool
