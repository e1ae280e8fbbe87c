// timing: how the bus master's timing compares with the I2C rules, measured
// on the bench for the chosen port delay and port access time.
#include <memory>
#include <ostream>
#include <string>

#include "commands.h"
#include "errors.h"
#include "progress.h"
#include "sim/trace/delay_finder.h"
#include "timing_summary.h"

namespace lptbus::tool {

namespace {

using namespace sim;
using namespace sim::trace;

// Only printed: it names the traffic that measure_workload sends, which the report's figures come
// from.
constexpr std::string_view kWorkload =
    "an expander write and read, a write to an absent expander, a read after a repeated START, "
    "a two-byte read";

// session.bench is called for its effect and its result is not kept; measure_workload takes the
// access time and delay from the options and returns the monitor, and take_library_back follows
// before anything is printed.
int report(Session& session)
{
    session.bench("timing");
    const auto& options = session.options();
    const TimingMonitor measured = measure_workload(options.bench.access_ns, options.delay);
    session.take_library_back();

    std::ostream& out = session.out();
    out << "port delay " << options.delay << ", port access " << options.bench.access_ns << " ns; workload: "
        << kWorkload << '\n';
    measured.print(out);
    return kExitOk;
}

void print_choice(std::ostream& out, BusMode mode, const std::optional<DelayChoice>& choice)
{
    out << mode_limits(mode).name << ": ";
    if (!choice) {
        // kMaxSearchedDelay is the bound the search stopped at without meeting this mode.
        out << "no delay up to " << kMaxSearchedDelay << " meets it\n";
        return;
    }
    out << "--delay " << choice->port_delay << " (SCL " << kilohertz(choice->typical_scl_hz) << " typical, "
        << kilohertz(choice->max_scl_hz) << " max)\n";
}

// The access time is read once and used both for the search and in the printed heading, so the two
// always agree.
int find(Session& session)
{
    session.bench("timing --find");
    const std::uint64_t access_ns = session.options().bench.access_ns;
    DelayFinding finding;
    {
        ProgressLine progress;
        // The callback runs for each delay tried and shows whether that delay met each mode.
        finding = find_port_delays(access_ns, [&progress](int delay, const TimingMonitor& measured) {
            progress.show("trying --delay " + std::to_string(delay) + ": SCL " + kilohertz(measured.typical_scl_hz()) +
                          " typical; standard mode " + (measured.meets(BusMode::Standard) ? "met" : "not met") +
                          ", fast mode " + (measured.meets(BusMode::Fast) ? "met" : "not met"));
        });
    }
    session.take_library_back();

    std::ostream& out = session.out();
    out << "smallest port delay for each speed mode, at " << access_ns << " ns per port access:\n";
    // Any mode other than Standard takes the fast finding.
    for (const BusMode mode : kBusModes) {
        print_choice(out, mode, mode == BusMode::Standard ? finding.standard : finding.fast);
    }
    return kExitOk;
}

}  // namespace

void add_timing_command(CLI::App& app, CommandChoice& choice)
{
    auto search = std::make_shared<bool>(false);
    auto* timing = app.add_subcommand("timing", "I2C timing on the bench for --delay and --access-ns");
    timing->add_flag("--find", *search, "Find the smallest --delay that meets standard and fast mode");
    timing->callback([&choice, search] {
        // The flag picks the action when it runs; without --find the report uses the session's own
        // --delay.
        choice.action = [search](Session& s) { return *search ? find(s) : report(s); };
    });
}

}  // namespace lptbus::tool
