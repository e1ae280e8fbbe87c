#include "session/session.h"

#include <iostream>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/clock_stretch.h"
#include "hardware/adapter_check.h"
#include "lptbus.h"
#include "sim/options/bench_options.h"

namespace lptbus::tool {

Session::Session(const GlobalOptions& options, std::unique_ptr<Backend> backend, std::ostream& out)
    : options_(options),
      backend_(std::move(backend)),
      out_(out),
      port_(*parse_port(options.port)),
      geometry_(sim::Geometry::parse(options.geometry).value_or(sim::Geometry{})),
      lcd_(*parse_lcd_choice(options.lcd))
{
    if (options_.verbose) bench("-v");
    if (options_.stats) bench("--stats");
    if (!options_.trace.empty()) {
        sim::Bench& b = bench("--trace");
        trace_file_ = std::make_unique<files::OutputFile>(options_.trace, sim::kTraceFile, options_.force);
        if (!*trace_file_) throw setup_error(trace_file_->error());
        trace_ = std::make_unique<sim::trace::VcdCapture>(b, trace_file_->stream());
    }
    set_port_delay(options_.delay);
    lptbus_set_clock_stretching(options_.no_stretch ? 0 : 1);
    backend_->console().set_mode(options_.quiet     ? ConsoleMode::Quiet
                                 : options_.verbose ? ConsoleMode::EachLine
                                                    : ConsoleMode::Summary);
}

Session::~Session()
{
    if (open_port_ != 0) deinit_iic();
    try {
        finish();
    } catch (const ToolError& e) {
        std::cerr << "lptbus: " << e.what() << '\n';
    }
}

void Session::finish()
{
    trace_.reset();  // the capture closes the dump at the bench's time
    if (!trace_file_) return;
    const std::unique_ptr<files::OutputFile> file = std::move(trace_file_);
    if (!file->finish()) throw setup_error(file->error());
}

sim::Bench& Session::bench(std::string_view what)
{
    sim::Bench* b = backend_->bench();
    if (b == nullptr) {
        throw setup_error(std::string(what) + " needs the virtual bench: run with --sim");
    }
    return *b;
}

int Session::open_port()
{
    if (open_port_ != 0) return open_port_;
    open_port_ = init_iic(port_.selector);
    if (open_port_ == 0) throw setup_error(explain_missing_adapter(port_, sole_port()));
    return open_port_;
}

int Session::open_bus(const PortChoice& bus)
{
    const int port = open_port();
    const int named = bus.tried.front();
    if (port != named) {
        throw setup_error("bus " + std::to_string(bus.selector) + " is the port at " + hex_port(named) +
                          ", and this session drives the port at " + hex_port(port) +
                          ": one run of lptbus drives one port (name it before the command: lptbus --port " +
                          std::to_string(bus.selector) + " ...)");
    }
    return port;
}

bool Session::confirm(const std::string& command, const std::string& what)
{
    out_.flush();
    const std::optional<std::string> answer = answers_->answer("lptbus: " + what + "\nContinue? [y/N] ");
    if (!answer) {
        throw setup_error(command + ": no answer to 'Continue?' (" + answers_->why_none() +
                          "), so nothing was sent; give -y to go on without the question");
    }
    if (answered_yes(*answer)) return true;
    std::cerr << "lptbus: " << command << ": nothing was sent\n";
    return false;
}

std::optional<std::string> Session::clock_fault() const
{
    if (open_port_ == 0) return std::nullopt;
    // A line held now may be a stretch that outlasted the library's wait.
    if (!reads_until_scl_let_go(kStretchProbeReads)) return kSclHeldLow;
    const std::optional<int> reads = stretch_after_pulse(kStretchProbeReads);
    if (!reads) return kSclHeldLow;
    if (*reads < LPTBUS_SCL_WAIT_READS) return std::nullopt;
    return clock_stretched_past_bound(*reads, LPTBUS_SCL_WAIT_READS);
}

lptbus_lcd& Session::display_driver()
{
    open_port();
    if (!driver_set_up_) {
        lptbus_lcd_pins pins;
        lptbus_lcd_wiring(lcd_.wiring, &pins);
        if (lptbus_lcd_setup(&driver_, lcd_.address, &pins, geometry_.columns, geometry_.rows) != LPTBUS_OK) {
            throw setup_error("the display driver has no " + geometry_.name() + " display");
        }
        lptbus_lcd_set_rom(&driver_, lcd_.rom);
        driver_set_up_ = true;
    }
    return driver_;
}

void Session::warn(const std::string& message)
{
    out_.flush();
    std::cerr << "lptbus: warning: " << message << '\n';
}

void Session::take_library_back()
{
    backend_->plug_in();
    set_port_delay(options_.delay);
    lptbus_set_clock_stretching(options_.no_stretch ? 0 : 1);
    open_port_ = 0;
}

void Session::begin_command()
{
    sim::Bench* b = backend_->bench();
    // Only this command's transactions are of interest.
    if (b != nullptr) b->bus().clear();
    if (!running_.empty()) running_.back().ran_others = true;
    running_.push_back({b != nullptr ? tally(*b) : BusTally{}});
}

void Session::end_command()
{
    const RunningCommand command = running_.back();
    running_.pop_back();
    out_.flush();
    backend_->console().summarise(std::cerr);
    if (options_.verbose) {
        sim::BusMonitor& monitor = bench("-v").bus();
        out_ << monitor.text();
        monitor.clear();
    }
    if (options_.stats && !command.ran_others) {
        const sim::Bench& b = bench("--stats");
        out_.flush();
        std::cerr << stats_line(command.start, tally(b), b.config().access_ns) << '\n';
    }
}

}  // namespace lptbus::tool
