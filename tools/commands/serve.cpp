// serve PATH: the virtual bench as a parallel port for other programs. PATH
// becomes a file that answers the ioctls of the kernel's ppdev driver
// (serve/served_port.h), so whatever drives /dev/parportN drives the bench
// through it: the library's own ppdev way, or QEMU's parport character
// device behind a guest's ISA port. It runs until SIGINT, SIGTERM or SIGHUP,
// unmounts, and prints the bench's report as `lptbus sim` does.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/errors.h"
#include "cli/file_names.h"
#include "commands/commands.h"
#include "output/watch_view.h"
#include "platform/spp.h"
#include "serve/bench_registers.h"
#include "serve/mount_point.h"
#include "serve/port_file_system.h"
#include "serve/served_port.h"
#include "session/bench_words.h"
#include "sim/bench_options.h"
#include "sim/files/output_file.h"
#include "sim/library/bench_run.h"

namespace lptbus::tool {

namespace {

// How often, at most, --watch redraws the display, and the longest a stop
// signal waits to be seen.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(50);

struct ServeRun {
    std::string path;
    std::string trace;
    std::string svg;
    std::string report = "text";
    bool watch = false;
};

// The bench's port with the adapter on it (the first of them).
int adapter_port(const sim::BenchConfig& config)
{
    const std::array<std::pair<sim::PortFitting, int>, spp::kStandardPorts.size()> fittings = {{
        {config.port_378, spp::kLpt1},
        {config.port_278, spp::kLpt2},
        {config.port_3bc, spp::kLptMono},
    }};
    for (const auto& [fitting, base] : fittings) {
        if (fitting == sim::PortFitting::Adapter) return base;
    }
    return spp::kLpt1;
}

std::string hex(int value)
{
    constexpr std::size_t kHexCapacity = 8;  // "0x" and a port address
    std::array<char, kHexCapacity> text{};
    std::snprintf(text.data(), text.size(), "0x%X", static_cast<unsigned>(value));
    return text.data();
}

// --watch: the display's picture, written to a file of its own whenever it
// changed, at most once a period, for the same view `lptbus sim --watch`
// draws.
class WatchedPicture {
public:
    WatchedPicture(const sim::Bench& bench, bool watching) : bench_(bench), watching_(watching)
    {
        if (!watching_) return;
        std::string name = (std::filesystem::temp_directory_path() / "lptbus-serve-XXXXXX").string();
        const int made = mkstemp(name.data());
        if (made < 0) throw setup_error("cannot make a temporary file for --watch's picture");
        close(made);
        file_ = name;
        view_ = std::make_unique<WatchView>(file_, std::cerr, true);
    }
    ~WatchedPicture()
    {
        if (!file_.empty()) std::remove(file_.c_str());
    }
    WatchedPicture(const WatchedPicture&) = delete;
    WatchedPicture& operator=(const WatchedPicture&) = delete;

    void refresh(bool now)
    {
        if (!watching_) return;
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - drawn_ < kRefreshPeriod) return;
        drawn_ = time;
        std::string picture = bench_.picture();
        if (picture == picture_) return;
        picture_ = std::move(picture);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << picture_;
        view_->refresh();
    }

private:
    const sim::Bench& bench_;
    bool watching_;
    std::string file_;
    std::unique_ptr<WatchView> view_;
    std::string picture_;
    std::chrono::steady_clock::time_point drawn_{};
};

void announce(const serve::MountPoint& file, int base)
{
    std::cerr << "lptbus serve: " << file.path() << " answers as a parallel port (ppdev) with the bench's port "
              << hex(base) << " behind it; stop with Ctrl-C or SIGTERM\n"
              << "  here:  lptbus --io ppdev:" << file.path() << " detect\n"
              << "  QEMU:  -chardev parallel,id=lpt0,path=" << file.absolute_path()
              << " -device isa-parallel,chardev=lpt0,iobase=" << hex(base) << std::endl;
}

int serve_bench(Session& session, const ServeRun& run)
{
    if (!session.on_bench()) {
        throw setup_error("serve serves the virtual bench: it takes the bench options, not --io");
    }
    const sim::BenchOptions options = sim::parse_bench_options(bench_words(session.options()));
    if (!options.error.empty()) throw setup_error(options.error);
    // The files the bench will write, looked at before anything is mounted.
    const bool follow_links = session.options().force;
    for (const auto& [path, what] : {std::pair{run.trace, sim::kTraceFile}, std::pair{run.svg, sim::kPicture}}) {
        if (path.empty()) continue;
        if (const std::string why = files::check_writable(path, what, follow_links); !why.empty()) {
            throw setup_error(why);
        }
    }
    sim::library::BenchRun bench(options);
    const int base = adapter_port(options.config);
    serve::BenchRegisters registers(bench.bench(), base, serve::steady_host_clock());
    serve::ServedPort port(registers);

    // The trace first: its temporary file takes the ending signals for its
    // own clean-up, and the file system must take them after it, to unmount.
    if (!run.trace.empty()) {
        if (const std::string why = bench.start_vcd(run.trace, follow_links); !why.empty()) throw setup_error(why);
    }
    const serve::MountPoint file(run.path);
    serve::PortFileSystem file_system(file.path(), port);
    WatchedPicture picture(bench.bench(), run.watch && stderr_is_terminal());
    announce(file, base);
    file_system.answer_until_stopped([&picture] { picture.refresh(false); }, kRefreshPeriod);
    if (file_system.unmounted_from_outside()) {
        std::cerr << "lptbus serve: " << file.path() << " was unmounted from outside\n";
    }
    file_system.unmount();
    const std::string trace_error = bench.stop_vcd();
    picture.refresh(true);
    if (run.watch && stderr_is_terminal()) std::cerr << '\n';

    const std::string svg_error = run.svg.empty() ? "" : files::write_file(run.svg, sim::kPicture, follow_links, bench.svg());
    std::cout.flush();
    std::cerr << (run.report == "json" ? bench.report_json() : bench.report_text()) << std::flush;
    // The report first: a file that could not be written loses nothing else.
    for (const std::string& why : {trace_error, svg_error}) {
        if (!why.empty()) std::cerr << "lptbus serve: " << why << '\n';
    }
    return trace_error.empty() && svg_error.empty() ? kExitOk : kExitSetup;
}

}  // namespace

void add_serve_command(CLI::App& app, CommandChoice& choice)
{
    auto run = std::make_shared<ServeRun>();
    auto* serve = app.add_subcommand(
        "serve",
        "Serve a virtual bench built from the bench options as a parallel port: PATH becomes a file that answers "
        "the ioctls of Linux's ppdev driver (/dev/parportN), for 'lptbus --io ppdev:PATH', a program's "
        "lptbus_open_ppdev(0x378, PATH), or a virtual machine (QEMU: -chardev parallel,path=PATH). The bench's "
        "clock follows real time. Runs until Ctrl-C or SIGTERM, then prints the bench's report, as sim does. "
        "PATH is an empty file, or none (made, and removed at the end)");
    serve->add_option("--trace", run->trace, "Write the bench's signals to this VCD file")
        ->check(file_name(sim::kTraceFile));
    serve->add_option("--svg", run->svg, "Draw the display at the end into this SVG file")
        ->check(file_name(sim::kPicture));
    serve->add_option("--report", run->report, "The report's form: text or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->default_str("text");
    serve->add_flag("--watch", run->watch, "Redraw the display on the terminal while it is served (20 times a "
                                           "second at most)");
    serve->add_option("PATH", run->path, "The port file to serve")->required();
    serve->callback([&choice, run] {
        choice.backend = DefaultBackend::Bench;
        choice.action = [run](Session& session) { return serve_bench(session, *run); };
    });
}

}  // namespace lptbus::tool
