// The bench's options, one row each: the only place their names, the values
// they take, their limits, defaults and help live. Every door into a bench
// reads this table: the words of LPTBUS_BENCH and lptbus_bench_create
// (sim/options/bench_options.h), the tool's command line and completion, Python's
// Bench (through its native module), and the test that holds the manuals
// to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lptbus::sim {

enum class OptionValue : std::uint8_t {
    None,            // a switch: --display-busy
    Number,          // a whole number from lowest to highest: --access-ns 500
    SubAddressList,  // classic expanders by sub-address: --absent 3,5
    DeviceList,      // NAME@ADDRESS[:PARAMETER=VALUE...],...: --device lm75@0x48
    Display,         // ADDRESS[:WIRING][:ROM]: --lcd 0x27:backpack
    Geometry,        // COLUMNSxROWS: --geometry 20x4
    PortAddress,     // 0x378, 0x278 or 0x3BC: --adapter-port 0x278
    FileName,        // a file the bench writes: --trace run.vcd
    ReportForm,      // text or json
};

enum class OptionGroup : std::uint8_t {
    Hardware,  // what the bench is built of
    Fault,     // a fault it has; may change while it runs
    Output,    // what it writes and reports (the tool's own options cover these)
};

struct BenchOption {
    std::string_view name;  // "--sda-held-clocks"
    OptionValue value;
    OptionGroup group;
    std::string_view placeholder;  // "N", "0,3,5": how help writes the value
    long long lowest;              // Number: the range taken
    long long highest;
    std::string_view default_value;  // as typed; empty when the option has no default
    std::string_view python;         // the keyword Python's Bench takes it by; empty when none
    std::string_view help;
};

// Every option, in the order help lists them.
std::span<const BenchOption> bench_option_table();

// The row of `name` ("--access-ns"); null when there is none.
const BenchOption* find_bench_option(std::string_view name);

// "0-1000000" for a number's range, as messages and the manuals write it.
std::string range_text(const BenchOption& option);

}  // namespace lptbus::sim
