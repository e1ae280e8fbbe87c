/*
 * Holds every bench option as one row of a constexpr array and answers questions about it: the
 * whole table as a span in help order, a row found by exact name, and a Number row's range written
 * as text. Each row carries the kind of value the option takes, its group, its limits, its default
 * as typed, its Python keyword and its help text. Readers such as the option parser find a row by
 * name and then act on its kind and limits. Nothing here parses or checks a value.
 */
#include "sim/options/bench_option_table.h"

#include <algorithm>
#include <array>

namespace lptbus::sim {
namespace {

// The highest value --access-ns takes; its lowest is 1, so a port access always costs some
// simulated time.
constexpr long long kMostAccessNs = 1'000'000;      // one port access: a millisecond
constexpr long long kMostStretchNs = 1'000'000'000;  // one clock stretch: a second
// The highest value --sda-held-clocks takes.
constexpr long long kMostHeldClocks = 1'000'000;     // clocks a stuck slave waits for
// Fills the lowest and highest fields of rows whose value is not a Number, where the limits mean
// nothing.
constexpr long long kNone = 0;

using enum OptionValue;
using enum OptionGroup;

// The order here is the order help lists the options in. find_bench_option returns the first row
// whose name matches, so each name must appear only once. An empty python field means Python's
// Bench has no keyword for the option: that is so for --adapter-port, --trace, --svg, --report,
// --report-file and --watch-file.
constexpr std::array kOptions = {
    BenchOption{"--access-ns", Number, Hardware, "N", 1, kMostAccessNs, "1000", "access_ns",
                "Simulated time of one port access, in ns"},
    BenchOption{"--expanders", SubAddressList, Hardware, "0,3,5", kNone, kNone, "0", "expanders",
                "Sub-addresses fitted with a PCF8574A expander (0x38 + sub-address), e.g. 0,3,5; the display's "
                "expander is always fitted"},
    BenchOption{"--adapter-port", PortAddress, Hardware, "PORT", kNone, kNone, "0x378", "",
                "Port the adapter is plugged into: 0x378, 0x278 or 0x3BC"},
    BenchOption{"--device", DeviceList, Hardware, "NAME@ADDRESS,...", kNone, kNone, "", "devices",
                "More bus devices, NAME@ADDRESS with a 7-bit address, comma-separated: pcf8574@0x20-0x27, "
                "pcf8574a@0x38-0x3f, eeprom24c02@0x50-0x57, lm75@0x48-0x4f (lm75@0x48:temp=23.5 sets its "
                "temperature; 25 without)"},
    BenchOption{"--geometry", Geometry, Hardware, "COLUMNSxROWS", kNone, kNone, "16x2", "geometry",
                "The display's glass, columns x rows"},
    BenchOption{"--lcd", Display, Hardware, "ADDRESS:WIRING", kNone, kNone, "0x38:classic", "display_address",
                "The display's expander (7-bit address) and wiring (classic, backpack), and its ROM (a00, a02), "
                "e.g. 0x27:backpack"},
    BenchOption{"--no-lcd", None, Hardware, "", kNone, kNone, "", "display", "No display module is fitted"},
    BenchOption{"--no-adapter", None, Fault, "", kNone, kNone, "", "adapter_absent",
                "The adapter is unplugged: its port reads as an empty one"},
    BenchOption{"--broken-loopback", None, Fault, "", kNone, kNone, "", "loopback_broken",
                "The adapter's SELECT loop-back never follows"},
    BenchOption{"--status-ff", None, Fault, "", kNone, kNone, "", "status_reads_ff",
                "Every status register reads 0xff"},
    BenchOption{"--scl-stuck-low", None, Fault, "", kNone, kNone, "", "scl_stuck_low",
                "Something holds SCL low for ever"},
    BenchOption{"--sda-stuck-low", None, Fault, "", kNone, kNone, "", "sda_stuck_low",
                "Something holds SDA low for ever"},
    BenchOption{"--scl-stretch-ns", Number, Fault, "NS", 0, kMostStretchNs, "0", "scl_stretch_ns",
                "A slave holds SCL low this long after each SCL fall"},
    BenchOption{"--sda-held-clocks", Number, Fault, "N", 0, kMostHeldClocks, "0", "sda_held_for_clocks",
                "A stuck slave holds SDA low from power-on until SCL has fallen N times"},
    BenchOption{"--absent", SubAddressList, Fault, "0,3,5", kNone, kNone, "", "absent_expanders",
                "These fitted expanders do not answer, e.g. 3,5"},
    BenchOption{"--nack-data", SubAddressList, Fault, "0,3,5", kNone, kNone, "", "nack_data_expanders",
                "These expanders acknowledge their address but not data bytes"},
    BenchOption{"--display-busy", None, Fault, "", kNone, kNone, "", "display_busy_forever",
                "The display's busy flag never clears"},
    BenchOption{"--trace", FileName, Output, "FILE", kNone, kNone, "", "",
                "Write the bench's signals to this VCD file"},
    BenchOption{"--svg", FileName, Output, "FILE", kNone, kNone, "", "",
                "Draw the display at the end into this SVG file"},
    BenchOption{"--report", ReportForm, Output, "FORM", kNone, kNone, "text", "", "The report's form: text or json"},
    BenchOption{"--report-file", FileName, Output, "FILE", kNone, kNone, "", "",
                "Write the report at the end into this file"},
    BenchOption{"--watch-file", FileName, Output, "FILE", kNone, kNone, "", "",
                "Keep the display's picture in this file while it changes"},
    BenchOption{"--force", None, Output, "", kNone, kNone, "", "force",
                "Write the files where a symbolic link at their path points (else refused)"},
};

}  // namespace

std::span<const BenchOption> bench_option_table()
{
    // The span views the static array, so it stays valid for the whole run of the program.
    return kOptions;
}

const BenchOption* find_bench_option(std::string_view name)
{
    // A linear search comparing whole names exactly, so "--Access-ns" or "--access-ns=5" finds
    // nothing; the parser cuts off any =value before it looks.
    const auto found = std::find_if(kOptions.begin(), kOptions.end(),
                                    [name](const BenchOption& option) { return option.name == name; });
    // On a match the pointer is into the static array, never to a copy.
    return found == kOptions.end() ? nullptr : &*found;
}

std::string range_text(const BenchOption& option)
{
    // Gives "1-1000000" for --access-ns and "0-1000000000" for --scl-stretch-ns.
    return std::to_string(option.lowest) + "-" + std::to_string(option.highest);
}

}  // namespace lptbus::sim
