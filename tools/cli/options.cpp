/*
 * Registers the tool's global options on a CLI11 app, each bound to a field of the GlobalOptions
 * it is given, so parsing fills that struct in place. Validators check or rewrite each value as it
 * is parsed. The virtual-bench and fault options are registered last, under two help groups of
 * their own. After parsing, bench_options_given reads the same app to name which bench-only
 * options appeared, so the caller can refuse them without --sim; add_global_options must have run
 * on that app first.
 */
#include "cli/options.h"

#include <array>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/file_names.h"
#include "cli/numbers.h"
#include "display/lcd_choice.h"
#include "hardware/io_choice.h"
#include "hardware/port_choice.h"
#include "session/device_list.h"
#include "sim/bench_options.h"
#include "sim/config.h"

namespace lptbus::tool {

namespace {

constexpr long long kMaxAccessNs = 1'000'000;             // one port access on the bench
constexpr long long kMaxStretchNs = 1'000'000'000;        // one clock stretch on the bench
constexpr long long kMaxHeldClocks = 1'000;               // clocks a stuck slave waits for

constexpr std::string_view kBenchGroup = "Virtual bench (with --sim)";
constexpr std::string_view kFaultGroup = "Bench faults (with --sim)";

// Holds every option add_bench_options registers, plus --trace from add_global_options. An option
// added there but not listed here goes unreported by bench_options_given. The array size must
// equal the number of names (15).
constexpr std::array<std::string_view, 15> kBenchOnlyOptions = {
    "--access-ns",       "--expanders",         "--adapter-port",  "--device",         "--no-adapter",
    "--broken-loopback", "--status-ff",         "--scl-stuck-low", "--sda-stuck-low",
    "--scl-stretch-ns",  "--sda-held-clocks",   "--absent",        "--nack-data",
    "--display-busy",    "--trace",
};

// The glasses the library's display driver knows, "8x1, 16x1, ...".
std::string geometry_names(std::string_view separator)
{
    // The separator goes only between names: names 8x1 and 16x1 with ", " give "8x1, 16x1". With
    // no names the result is empty.
    std::string names;
    for (const std::string& name : sim::Geometry::names()) {
        if (!names.empty()) names += separator;
        names += name;
    }
    return names;
}

// An empty string from the lambda accepts the text. Any other string rejects it and becomes the
// error CLI11 reports, listing every known geometry. "COLUMNSxROWS" is what help shows for the
// option.
CLI::Validator geometry_name()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (sim::Geometry::parse(text)) return {};
            return "unknown geometry '" + text + "' (use one of " + geometry_names(", ") + ")";
        },
        "COLUMNSxROWS", "geometry");
}

void add_bench_options(CLI::App& app, BenchOptions& bench)
{
    const std::string group(kBenchGroup);
    // number_in bounds the time to 1..kMaxAccessNs, so 0 ns is refused. The default shown in help
    // matches the field's initialiser of 1000 in BenchOptions.
    app.add_option("--access-ns", bench.access_ns, "Simulated time of one port access, in ns")
        ->transform(number_in(1, kMaxAccessNs, "access time"))
        ->default_str("1000")
        ->group(group);
    // check() only tests the list and leaves the text as typed. The default shown, "0", is the
    // field's own initialiser.
    app.add_option("--expanders", bench.expanders,
                   "Sub-addresses fitted with an expander, e.g. 0,3,5 (0 is always fitted: it carries the display)")
        ->check(sub_address_list())
        ->default_str("0")
        ->group(group);
    app.add_option("--adapter-port", bench.adapter_port, "Port the adapter is plugged into: 0x378, 0x278 or 0x3BC")
        ->check(port_address())
        ->default_str("0x378")
        ->group(group);
    app.add_option("--device", bench.devices,
                   "More bus devices, NAME@ADDRESS with a 7-bit address, comma-separated: pcf8574@0x20-0x27, "
                   "eeprom24c02@0x50-0x57, lm75@0x48-0x4f (lm75@0x48:temp=23.5 sets its temperature; 25 without)")
        ->check(device_list())
        ->group(group);

    FaultOptions& f = bench.faults;
    const std::string faults(kFaultGroup);
    app.add_flag("--no-adapter", f.adapter_absent, "The adapter is unplugged: its port reads as an empty one")
        ->group(faults);
    app.add_flag("--broken-loopback", f.loopback_broken, "The adapter's SELECT loop-back never follows")
        ->group(faults);
    app.add_flag("--status-ff", f.status_reads_ff, "Every status register reads 0xff")->group(faults);
    app.add_flag("--scl-stuck-low", f.scl_stuck_low, "Something holds SCL low for ever")->group(faults);
    app.add_flag("--sda-stuck-low", f.sda_stuck_low, "Something holds SDA low for ever")->group(faults);
    // Zero, the field's default, is accepted here, unlike --access-ns, whose range starts at 1.
    app.add_option("--scl-stretch-ns", f.scl_stretch_ns, "A slave holds SCL low this long after each SCL fall")
        ->transform(number_in(0, kMaxStretchNs, "stretch time"))
        ->group(faults);
    app.add_option("--sda-held-clocks", f.sda_held_for_clocks,
                   "A stuck slave holds SDA low from power-on until SCL has fallen N times")
        ->transform(number_in(0, kMaxHeldClocks, "clock count"))
        ->group(faults);
    // This uses the same sub-address list check as --expanders. Whether these name fitted
    // expanders is not checked here.
    app.add_option("--absent", f.absent_expanders, "These fitted expanders do not answer, e.g. 3,5")
        ->check(sub_address_list())
        ->group(faults);
    app.add_option("--nack-data", f.nack_data_expanders,
                   "These expanders acknowledge their address but not data bytes")
        ->check(sub_address_list())
        ->group(faults);
    app.add_flag("--display-busy", f.display_busy_forever, "The display's busy flag never clears")->group(faults);
}

}  // namespace

void add_global_options(CLI::App& app, GlobalOptions& options)
{
    // Both option pointers are kept so each can exclude the other: giving --sim together with --io
    // is a parse error.
    auto* sim = app.add_flag("--sim", options.sim, "Run on the virtual bench");
    auto* io = app.add_option("--io", options.io,
                              "Run on a real parallel port through ppdev (/dev/parportN; ppdev:DEVICE names one) "
                              "or direct I/O (root), or on Windows through a port-driver DLL (dll:NAME, e.g. "
                              "dll:inpoutx64.dll); without --sim or --io, ppdev then direct I/O are tried")
                   ->check(io_choice());
    sim->excludes(io);
    io->excludes(sim);

    app.add_option("--port", options.port, "Parallel port: auto searches 0x278, 0x3BC, 0x378")
        ->check(port_choice())
        ->default_str("auto");
    // The help text is built from kMaxDelay, so it reads "at most 8000", and number_in enforces
    // the same 0..8000 range.
    app.add_option("--delay", options.delay,
                   "Port reads per bus delay (the bus speed), at most " + std::to_string(kMaxDelay))
        ->transform(number_in(0, kMaxDelay, "delay"))
        ->default_str("0");
    app.add_flag("--no-stretch", options.no_stretch,
                 "Do not read SCL back after releasing it: a port access less per clock, for a bus on which no "
                 "device stretches the clock (PCF8574 expanders and display backpacks do not)");
    // --trace is registered here with the global options, yet bench_options_given counts it among
    // the bench-only ones.
    app.add_option("--trace", options.trace, "Write the bench's signals to this VCD file")
        ->check(file_name(sim::kTraceFile));
    app.add_flag("--force", options.force,
                 "Write the --trace and --svg files where a symbolic link at their path points (else refused)");
    app.add_flag("-v,--verbose", options.verbose,
                 "Print each bus transaction the bench saw (7-bit addresses, as i2c-tools and sigrok give them), "
                 "and each 'TimeOut busy' line on stderr");
    app.add_flag("--quiet", options.quiet,
                 "Drop the display's 'TimeOut busy' lines (by default a count of them goes to stderr when the "
                 "display stayed busy)");
    app.add_flag("--stats", options.stats,
                 "After each command (each line of a script), print its port accesses, I2C transactions and bus "
                 "time on standard error");
    // Help and the validator's error both list the geometries with ", " from the same
    // geometry_names call.
    app.add_option("--geometry", options.geometry,
                   "Display size, columns x rows: " + geometry_names(", "))
        ->check(geometry_name())
        ->default_str("16x2");
    app.add_option("--lcd", options.lcd,
                   "The display's expander (7-bit address) and wiring, e.g. 0x27:backpack; anything but "
                   "0x38:classic is driven by the streamed display driver")
        ->check(lcd_choice())
        ->default_str(std::string(kDefaultLcd));

    // The bench options bind into options.bench, so one parse fills the nested BenchOptions and
    // FaultOptions too.
    add_bench_options(app, options.bench);
}

std::vector<std::string> bench_options_given(const CLI::App& app)
{
    std::vector<std::string> given;
    // get_option throws CLI::OptionNotFound for a name the app never registered, so every name in
    // kBenchOnlyOptions must have been added by add_global_options on this app.
    for (const std::string_view name : kBenchOnlyOptions) {
        const std::string option(name);
        // count() is the number of times the option appeared, but a name given twice still goes in
        // once. Names come in kBenchOnlyOptions order: "--sim --trace t.vcd --expanders 0,3" gives
        // {"--expanders", "--trace"}.
        if (app.get_option(option)->count() > 0) given.push_back(option);
    }
    return given;
}

}  // namespace lptbus::tool
