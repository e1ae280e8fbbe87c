#include "session/bench_words.h"

#include "sim/bench_options.h"

namespace lptbus::tool {

namespace {

// The words are built by appending: GCC 12 at -O3 mistakes a literal put
// before a temporary string for an overlapping copy.
void separate(std::string& words)
{
    if (!words.empty()) words += ' ';
}

void add(std::string& words, std::string_view name, const std::string& value)
{
    separate(words);
    words.append(name).append(" ").append(sim::quote_word(value));
}

void add_flag(std::string& words, std::string_view name, bool set)
{
    if (!set) return;
    separate(words);
    words += name;
}

}  // namespace

std::string bench_words(const GlobalOptions& options)
{
    const BenchOptions& b = options.bench;
    std::string words;
    add(words, "--access-ns", std::to_string(b.access_ns));
    // The tool's bench always has the expander at sub-address 0.
    add(words, "--expanders", b.expanders.empty() ? std::string("0") : b.expanders + ",0");
    add(words, "--adapter-port", b.adapter_port);
    if (!b.devices.empty()) add(words, "--device", b.devices);
    add(words, "--geometry", options.geometry);
    add(words, "--lcd", options.lcd);
    const FaultOptions& f = b.faults;
    add_flag(words, "--no-adapter", f.adapter_absent);
    add_flag(words, "--broken-loopback", f.loopback_broken);
    add_flag(words, "--status-ff", f.status_reads_ff);
    add_flag(words, "--scl-stuck-low", f.scl_stuck_low);
    add_flag(words, "--sda-stuck-low", f.sda_stuck_low);
    add_flag(words, "--display-busy", f.display_busy_forever);
    if (f.scl_stretch_ns != 0) add(words, "--scl-stretch-ns", std::to_string(f.scl_stretch_ns));
    if (f.sda_held_for_clocks != 0) add(words, "--sda-held-clocks", std::to_string(f.sda_held_for_clocks));
    if (!f.absent_expanders.empty()) add(words, "--absent", f.absent_expanders);
    if (!f.nack_data_expanders.empty()) add(words, "--nack-data", f.nack_data_expanders);
    return words;
}

}  // namespace lptbus::tool
