// The bench on its own: registers, clock and signals, touched through the
// platform services exactly as the library touches them.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "sim/bench.h"

namespace lptbus::sim {
namespace {

// The port's three registers at 0x378: data at the base, status at base+1, control at base+2.
constexpr int kData = 0x378;
constexpr int kStatus = 0x379;
constexpr int kControl = 0x37A;

// Calls the bench's own port_read through its platform table, so the bench answers without being
// installed as the library's platform.
int read(Bench& bench, int address)
{
    const lptbus_platform& p = bench.platform();
    return p.port_read(p.context, address);
}

void write(Bench& bench, int address, int value)
{
    const lptbus_platform& p = bench.platform();
    p.port_write(p.context, address, value);
}

TEST(Bench, EveryAccessTakesTheAccessTimeAndSleepsTakeTheirMilliseconds)
{
    // Two accesses at 1500 ns each make 3000 ns. A 3 ms sleep adds 3,000,000 ns, and a 0 ms sleep
    // still costs yield_ns, here 20.
    BenchConfig config;
    config.access_ns = 1500;
    config.yield_ns = 20;
    Bench bench(config);
    read(bench, kStatus);
    write(bench, kData, 0);
    EXPECT_EQ(bench.now_ns(), 3000u);
    EXPECT_EQ(bench.accesses(), 2u);
    bench.platform().sleep_ms(bench.platform().context, 3);
    bench.platform().sleep_ms(bench.platform().context, 0);
    EXPECT_EQ(bench.now_ns(), 3000u + 3'000'000u + 20u);
    EXPECT_EQ(bench.sleeps(), 2u);
}

TEST(Bench, AnIdleAdapterShowsReleasedLinesNoInterruptAndTheReservedBits)
{
    Bench bench;
    // Status bit 0x10 is the loop-back. Clearing SELECT IN (0x08) with control 0x02 drops it, so
    // 0x37 becomes 0x27.
    EXPECT_EQ(read(bench, kControl), 0x0C);  // as the BIOS leaves it: SELECT IN set
    EXPECT_EQ(read(bench, kStatus), 0x37);   // so the loop-back reads 1
    write(bench, kControl, 0x02);
    EXPECT_EQ(read(bench, kStatus), 0x27);
}

TEST(Bench, DataBitsPullTheLinesLowAndTheStatusSeesThem)
{
    Bench bench;
    // Data bit 0 pulls SCL low and sets status 0x08 (0x27 to 0x2F). Bit 1 pulls SDA low and sets
    // 0x40 (0x27 to 0x67). 0xFC leaves bits 0 and 1 clear, so both lines stay released.
    const std::vector<std::pair<int, int>> data_to_status = {
        {0x00, 0x27}, {0x01, 0x2F}, {0x02, 0x67}, {0x03, 0x6F}, {0xFC, 0x27}};
    for (const auto& [data, status] : data_to_status) {
        write(bench, kData, data);
        // Masking with 0xEF drops the loop-back bit, whose value depends on control rather than on
        // data.
        EXPECT_EQ(read(bench, kStatus) & 0xEF, status) << "data " << data;
        EXPECT_EQ(bench.scl(), (data & 1) == 0);
        EXPECT_EQ(bench.sda(), (data & 2) == 0);
        EXPECT_EQ(read(bench, kData), data);
    }
}

TEST(Bench, TheLoopBackFollowsSelectIn)
{
    Bench bench;
    write(bench, kControl, 0x0A);
    EXPECT_EQ(read(bench, kStatus) & 0x10, 0x10);
    write(bench, kControl, 0x02);
    EXPECT_EQ(read(bench, kStatus) & 0x10, 0x00);
}

TEST(Bench, DataLinesTurnedToInputReadTheOutsideAndReleaseTheBus)
{
    BenchConfig config;
    config.data_input = 0x5A;
    Bench bench(config);
    write(bench, kData, 0x03);
    // Control bit 0x20 turns the data lines to input. Reads then return data_input, and the
    // latched 0x03 stops pulling the bus.
    write(bench, kControl, 0x24);
    EXPECT_EQ(read(bench, kData), 0x5A);
    EXPECT_TRUE(bench.scl());
    EXPECT_TRUE(bench.sda());
    // Turning the lines back to output brings the latched 0x03 back, so it reads back and pulls
    // SCL low again.
    write(bench, kControl, 0x02);
    EXPECT_EQ(read(bench, kData), 0x03);
    EXPECT_FALSE(bench.scl());
}

TEST(Bench, PortsWithoutAdapterAndAddressesWithoutPort)
{
    BenchConfig config;
    config.port_278 = PortFitting::Empty;
    Bench bench(config);
    // An Empty fitting is a port with no adapter. An Absent one, or any unlisted address, reads
    // 0xFF.
    EXPECT_EQ(read(bench, 0x279), 0x7F);  // every input floating high
    EXPECT_EQ(read(bench, 0x3BD), 0xFF);  // no port there
    EXPECT_EQ(read(bench, 0x1234), 0xFF);
    write(bench, 0x3BC, 0x03);            // ignored
    EXPECT_TRUE(bench.scl());
    // The data register of the empty port latches the byte, but that byte never reaches the
    // bench's bus.
    write(bench, 0x278, 0x03);            // a port, but nothing on its data lines
    EXPECT_TRUE(bench.scl());
    EXPECT_EQ(read(bench, 0x278), 0x03);
}

// Stores every signal change with its time; the defaulted equality lets the tests compare whole
// sequences.
struct Recorder : SignalListener {
    void on_signal(std::uint64_t time_ns, Signal signal, bool level) override
    {
        heard.push_back({time_ns, signal, level});
    }
    struct Heard {
        std::uint64_t time_ns;
        Signal signal;
        bool level;
        friend bool operator==(const Heard&, const Heard&) = default;
    };
    std::vector<Heard> heard;
};

TEST(Bench, ListenersHearEachLevelChangeOnceWithItsTime)
{
    Bench bench;
    Recorder recorder;
    bench.add_listener(&recorder);
    write(bench, kData, 0x01);  // t = 1 us
    write(bench, kData, 0x01);  // no change
    write(bench, kData, 0x00);  // t = 3 us
    using H = Recorder::Heard;
    // Each write costs 1 us of access time. The unchanged second write produces no event, so the
    // third lands at 3 us. Interrupt stays high because the line is active low.
    EXPECT_EQ(recorder.heard, (std::vector<H>{{1000, Signal::AdapterScl, true},
                                              {1000, Signal::Scl, false},
                                              {3000, Signal::AdapterScl, false},
                                              {3000, Signal::Scl, true}}));
    EXPECT_TRUE(bench.level(Signal::Scl));
    EXPECT_TRUE(bench.level(Signal::Interrupt));
}

TEST(Bench, TheDisplayIsBusyAfterPowerOnAndListenersHearItEnd)
{
    Bench bench;
    Recorder recorder;
    bench.add_listener(&recorder);
    EXPECT_TRUE(bench.level(Signal::Busy));
    // The end of busy is stamped at exactly kPowerOnNs, not at the later time the advance reaches.
    bench.advance_ns(Hd44780::kPowerOnNs + 5);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].time_ns, Hd44780::kPowerOnNs);
    EXPECT_EQ(recorder.heard[0].signal, Signal::Busy);
    EXPECT_FALSE(recorder.heard[0].level);
}

TEST(Bench, GeometriesByName)
{
    for (const char* name : {"8x1", "16x1", "40x1", "8x2", "16x2", "20x2", "24x2", "40x2", "16x4", "20x4"}) {
        const auto g = Geometry::parse(name);
        ASSERT_TRUE(g.has_value()) << name;
        EXPECT_EQ(g->name(), name);
    }
    // Parsing accepts an upper-case X, and it rejects sizes outside the listed geometries.
    EXPECT_EQ(Geometry::parse("20X4"), (Geometry{20, 4}));
    EXPECT_FALSE(Geometry::parse("16x3").has_value());
    EXPECT_FALSE(Geometry::parse("12x2").has_value());
    EXPECT_FALSE(Geometry::parse("40x4").has_value());
    EXPECT_EQ(Geometry::names().front(), "8x1");
    EXPECT_EQ(Geometry::names().size(), 12u);
    EXPECT_FALSE(Geometry::parse("").has_value());
}

TEST(Bench, OnlyTheInstalledBenchUninstalls)
{
    Bench first;
    Bench second;
    first.install();
    second.install();
    // Uninstalling a bench that is not the current one leaves the current one answering.
    first.uninstall();
    EXPECT_TRUE(second.installed());
    inp32(kStatus);
    EXPECT_EQ(second.accesses(), 1u);
    EXPECT_EQ(first.accesses(), 0u);
    second.uninstall();
    EXPECT_FALSE(second.installed());
}

// Whose services the library calls now: the bench whose accesses go up.
Bench* answering(std::initializer_list<Bench*> benches)
{
    // Counts every bench's accesses, then makes one inp32. The first bench whose count rose is
    // returned, or null if none rose.
    std::vector<std::uint64_t> before;
    for (Bench* b : benches) before.push_back(b->accesses());
    inp32(kStatus);
    std::size_t i = 0;
    for (Bench* b : benches) {
        if (b->accesses() != before[i++]) return b;
    }
    return nullptr;
}

TEST(Bench, AnInnerBenchGoingOutOfScopeLeavesTheOuterOneInstalled)
{
    Bench outer;
    outer.install();
    {
        Bench inner;
        inner.install();
        EXPECT_EQ(answering({&outer, &inner}), &inner);
    }
    EXPECT_TRUE(outer.installed());
    EXPECT_EQ(answering({&outer}), &outer);
}

TEST(Bench, ABenchGoingOutOfTurnHandsItsPredecessorToTheOneAbove)
{
    Bench bottom;
    std::optional<Bench> middle(std::in_place);
    Bench top;
    bottom.install();
    middle->install();
    top.install();
    // Destroying the middle bench while top is installed must relink top to bottom. Otherwise
    // top's uninstall would restore a dead bench.
    middle.reset();  // goes while top is installed
    EXPECT_EQ(answering({&bottom, &top}), &top);
    top.uninstall();
    EXPECT_EQ(answering({&bottom, &top}), &bottom);
    bottom.uninstall();
    lptbus_platform now{};
    lptbus_get_platform(&now);
    // Once bottom is uninstalled, the library's platform no longer carries bottom's context.
    EXPECT_NE(now.context, bottom.platform().context);
}

}  // namespace
}  // namespace lptbus::sim
