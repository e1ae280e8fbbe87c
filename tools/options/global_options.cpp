#include "options/global_options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <CLI/CLI.hpp>

#include "base/file_names.h"
#include "base/numbers.h"
#include "options/device_list.h"
#include "options/io_choice.h"
#include "options/lcd_choice.h"
#include "options/port_choice.h"
#include "sim/options/bench_option_table.h"
#include "sim/options/bench_options.h"
#include "sim/config.h"

namespace lptbus::tool {

namespace {

constexpr std::string_view kBenchGroup = "Virtual bench (with --sim)";
constexpr std::string_view kFaultGroup = "Bench faults (with --sim)";

// Options of the bench's table that are not bench options to the tool:
// --geometry and --lcd describe a real display too, and are among its own
// options; a tool without a display has no use.
constexpr std::array<std::string_view, 3> kNotBenchOptions = {"--geometry", "--lcd", "--no-lcd"};

// The bench's hardware and faults, as the tool takes them with --sim.
bool tool_option(const sim::BenchOption& option)
{
    return option.group != sim::OptionGroup::Output &&
           std::find(kNotBenchOptions.begin(), kNotBenchOptions.end(), option.name) == kNotBenchOptions.end();
}

// The glasses the library's display driver knows, "8x1, 16x1, ...".
std::string geometry_names(std::string_view separator)
{
    std::string names;
    for (const std::string& name : sim::Geometry::names()) {
        if (!names.empty()) names += separator;
        names += name;
    }
    return names;
}

CLI::Validator geometry_name()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (sim::Geometry::parse(text)) return {};
            return "unknown geometry '" + text + "' (use one of " + geometry_names(", ") + ")";
        },
        "COLUMNSxROWS", "geometry");
}

// A check of an option's value, by the kind of value it takes.
CLI::Validator check_of(const sim::BenchOption& option)
{
    switch (option.value) {
    case sim::OptionValue::Number: return number_in(option.lowest, option.highest, std::string(option.placeholder));
    case sim::OptionValue::SubAddressList: return sub_address_list();
    case sim::OptionValue::DeviceList: return device_list();
    case sim::OptionValue::PortAddress: return port_address();
    default: return CLI::Validator();
    }
}

// Every hardware and fault option of the bench's table, as it has it.
void add_bench_options(CLI::App& app, BenchOptions& bench)
{
    for (const sim::BenchOption& option : sim::bench_option_table()) {
        if (!tool_option(option)) continue;
        const std::string name(option.name);
        const std::string group(option.group == sim::OptionGroup::Fault ? kFaultGroup : kBenchGroup);
        if (option.value == sim::OptionValue::None) {
            app.add_flag_callback(name, [&bench, name] { bench.given[name] = ""; }, std::string(option.help))
                ->group(group);
            continue;
        }
        CLI::Option* added = app.add_option_function<std::string>(
                                    name, [&bench, name](const std::string& value) { bench.given[name] = value; },
                                    std::string(option.help))
                                 ->type_name(std::string(option.placeholder))
                                 ->group(group);
        if (!option.default_value.empty()) added->default_str(std::string(option.default_value));
        added->transform(check_of(option));
    }
}

}  // namespace

void add_global_options(CLI::App& app, GlobalOptions& options)
{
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
    app.add_option("--delay", options.delay,
                   "Port reads per bus delay (the bus speed), at most " + std::to_string(kMaxDelay))
        ->transform(number_in(0, kMaxDelay, "delay"))
        ->default_str("0");
    app.add_flag("--no-stretch", options.no_stretch,
                 "Do not read SCL back after releasing it: a port access less per clock, for a bus on which no "
                 "device stretches the clock (PCF8574 expanders and display backpacks do not)");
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
    app.add_option("--geometry", options.geometry,
                   "Display size, columns x rows: " + geometry_names(", "))
        ->check(geometry_name())
        ->default_str(std::string(sim::find_bench_option("--geometry")->default_value));
    app.add_option("--lcd", options.lcd,
                   "The display's expander (7-bit address) and wiring, e.g. 0x27:backpack; anything but "
                   "0x38:classic is driven by the streamed display driver")
        ->check(lcd_choice())
        ->default_str(std::string(kDefaultLcd));

    add_bench_options(app, options.bench);
}

std::vector<std::string> bench_options_given(const CLI::App& app)
{
    std::vector<std::string> given;
    for (const sim::BenchOption& option : sim::bench_option_table()) {
        const std::string name(option.name);
        if (tool_option(option) && app.get_option(name)->count() > 0) given.push_back(name);
    }
    // The tool's own trace records the bench.
    if (app.get_option("--trace")->count() > 0) given.emplace_back("--trace");
    return given;
}

std::uint64_t BenchOptions::access_ns() const
{
    const auto access = given.find("--access-ns");
    const std::string_view text =
        access != given.end() ? std::string_view(access->second) : sim::find_bench_option("--access-ns")->default_value;
    return static_cast<std::uint64_t>(sim::parse_number(text).value_or(0));
}

}  // namespace lptbus::tool
