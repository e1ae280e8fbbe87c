#include "bench_choice.h"

#include <array>
#include <cstdint>

namespace lptbus::fuzz {
namespace {

// The library gives up on a stretched clock after this many status reads.
constexpr std::uint64_t kClockWaitReads = 100'000;
constexpr std::uint64_t kStretchMargin = 1'000;

constexpr std::array<sim::PortFitting, 3> kFittings = {
    sim::PortFitting::Absent, sim::PortFitting::Empty, sim::PortFitting::Adapter};
constexpr std::array<std::uint64_t, 4> kAccessNs = {1, 50, 1000, 5000};
constexpr std::array<sim::Geometry, 5> kGeometries = {
    sim::Geometry{16, 1}, sim::Geometry{16, 2}, sim::Geometry{20, 2}, sim::Geometry{20, 4},
    sim::Geometry{40, 2}};

sim::PortFitting fitting(int code)
{
    return kFittings[static_cast<std::size_t>(code) % kFittings.size()];
}

// The common backpack, at the top of the PCF8574's address range.
constexpr std::uint8_t kBackpackAddress = 0x27;

// Mostly none, else a short stretch, or one just under or just over the
// bound. The last two cost some 100,000 reads per clock pulse, so they come
// rarely: a run that has one does little else.
enum Stretch { kShortStretch = 5, kJustUnder, kJustOver, kStretchChoices };

std::uint64_t stretch_ns(int code, std::uint64_t access_ns)
{
    switch (code) {
    case kShortStretch: return 5 * access_ns;
    case kJustUnder: return (kClockWaitReads - kStretchMargin) * access_ns;
    case kJustOver: return (kClockWaitReads + kStretchMargin) * access_ns;
    default: return 0;
    }
}

sim::Faults choose_faults(FuzzInput& in, std::uint64_t access_ns)
{
    sim::Faults faults;
    const int switches = in.byte();
    faults.adapter_absent = (switches & 0x01) != 0;
    faults.loopback_broken = (switches & 0x02) != 0;
    faults.status_reads_ff = (switches & 0x04) != 0;
    faults.scl_stuck_low = (switches & 0x08) != 0;
    faults.sda_stuck_low = (switches & 0x10) != 0;
    faults.display_busy_forever = (switches & 0x20) != 0;
    faults.scl_stretch_ns = stretch_ns(in.below(kStretchChoices), access_ns);
    faults.sda_held_for_clocks = static_cast<unsigned>(in.below(16));
    faults.absent_expanders = static_cast<std::uint8_t>(in.byte());
    faults.nack_data_expanders = static_cast<std::uint8_t>(in.byte());
    return faults;
}

}  // namespace

sim::BenchConfig choose_bench(FuzzInput& in)
{
    sim::BenchConfig config;
    // The bus monitor is the witness of every call that reports a
    // transaction done (bus_witness.h).
    config.bus_monitor = true;
    const int ports = in.byte();
    config.port_378 = fitting(ports);
    config.port_278 = fitting(ports >> 2);
    config.port_3bc = fitting(ports >> 4);
    config.access_ns = kAccessNs[static_cast<std::size_t>(ports >> 6)];
    // The display hangs on the expander at sub-address 0, which stays fitted.
    config.expanders = static_cast<std::uint8_t>(in.byte() | 0x01);
    config.geometry = kGeometries[static_cast<std::size_t>(in.below(static_cast<int>(kGeometries.size())))];
    // Now and then the display sits on a backpack of its own instead.
    if (in.below(4) == 0) {
        config.devices.push_back({"pcf8574", kBackpackAddress, ""});
        config.display_expander = kBackpackAddress;
        config.display_wiring = "backpack";
    }
    if (in.flag()) config.faults = choose_faults(in, config.access_ns);
    return config;
}

bool lines_are_free(const sim::Faults& faults)
{
    return !faults.scl_stuck_low && !faults.sda_stuck_low && !faults.status_reads_ff &&
           !faults.adapter_absent && faults.sda_held_for_clocks == 0 &&
           faults.scl_stretch_ns == 0;
}

bool clock_is_slow(const sim::BenchConfig& config)
{
    return config.faults.scl_stuck_low ||
           config.faults.scl_stretch_ns >= (kClockWaitReads - kStretchMargin) * config.access_ns;
}

}  // namespace lptbus::fuzz
