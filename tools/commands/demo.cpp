// demo: a tour of the bus and the display, on the bench unless a hardware
// backend is chosen.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "commands/commands.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/text.h"
#include "output/timing_summary.h"
#include "sim/trace/timing_monitor.h"

namespace lptbus::tool {

namespace {

constexpr std::array<std::string_view, 2> kDemoLines = {"Hello, world!", "I2C on the LPT"};

void heading(std::ostream& out, std::string_view title)
{
    out << "== " << title << '\n';
}

int demo(Session& session)
{
    std::ostream& out = session.out();
    // Only a bench run gets a timing monitor listening on SCL and SDA. On hardware, bench stays
    // null and timing stays empty, and the demo returns right after the display check.
    sim::Bench* bench = session.on_bench() ? &session.bench("demo") : nullptr;
    std::optional<sim::trace::TimingMonitor> timing;
    if (bench != nullptr) {
        timing.emplace(bench->scl(), bench->sda());
        bench->add_listener(&*timing);
    }
    // This is declared after timing, so it is destroyed first: the monitor is removed from the
    // bench on every exit, thrown errors included, while it still exists.
    struct StopListening {
        sim::Bench* bench;
        std::optional<sim::trace::TimingMonitor>& timing;
        ~StopListening()
        {
            if (bench != nullptr) bench->remove_listener(&*timing);
        }
    } stop{bench, timing};

    heading(out, "detect");
    detect(session);

    heading(out, "display: initialise, write, read back");
    // The console-line counts before and after init give the lines init produced, reported as
    // polls. A count going from 3 to 5 prints "(2 polls ...".
    const std::uint64_t busy_before = session.console_lines();
    const std::unique_ptr<Display> display = make_display(session);
    display->init();
    if (const std::uint64_t busy = session.console_lines() - busy_before; busy > 0) {
        out << "(" << busy << (busy == 1 ? " poll" : " polls")
            << " of the busy flag found the display still at work: clear and return home take 1.52 ms)\n";
    }
    const sim::Geometry geometry = session.geometry();
    // At most the two demo lines are written, and reads are capped at kMaxReadCount columns. On an
    // 8x1 display only "Hello, w" is written, to row 0.
    const int rows = std::min(geometry.rows, static_cast<int>(kDemoLines.size()));
    const int columns = std::min(geometry.columns, kMaxReadCount);
    for (int row = 0; row < rows; ++row) {
        const std::string_view line = kDemoLines[static_cast<std::size_t>(row)].substr(0, static_cast<std::size_t>(geometry.columns));
        display->write_text(line, row, 0);
        const std::string back = display->read_text(row_start(geometry, row), columns);
        out << "row " << row << ": wrote \"" << line << "\", read back \"" << encode_escapes(back) << "\"\n";
        // Only the first line.size() characters are compared, since the read covers up to
        // `columns` cells, past the written text.
        if (back.substr(0, line.size()) != line) {
            throw no_answer("row " + std::to_string(row) + " reads back differently from what was written");
        }
    }

    if (bench == nullptr) return kExitOk;
    heading(out, "picture");
    out << bench->picture();
    heading(out, "timing");
    out << timing_summary(*timing) << '\n';
    const auto& modes = sim::kBusModes;
    // The hint about --delay is printed only when the monitor finds some mode in sim::kBusModes
    // unmet.
    const bool all_met = std::all_of(modes.begin(), modes.end(),
                                     [&](sim::BusMode mode) { return timing->meets(mode); });
    if (!all_met) {
        out << "(that is at --delay " << session.options().delay
            << "; 'lptbus --sim timing --find' gives the smallest delay that meets each mode)\n";
    }
    return kExitOk;
}

}  // namespace

void add_demo_command(CLI::App& app, CommandChoice& choice)
{
    // The callback only records the action and a default backend of Bench. The demo itself runs
    // later, once the backend is open.
    app.add_subcommand("demo", "Detect, initialise the display, write and read back two lines, show it, time it "
                               "(on the bench unless --io is given)")
        ->callback([&choice] {
            choice.action = demo;
            choice.backend = DefaultBackend::Bench;
        });
}

}  // namespace lptbus::tool
