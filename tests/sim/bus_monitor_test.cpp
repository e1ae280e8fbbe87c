// The bus monitor over long runs: by default it keeps the recent
// transactions and counts everything; asked to, it keeps every event.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::count_lines;
using testing::OnBench;

constexpr int kCharacters = 200;  // 14 transactions each
constexpr std::size_t kRecent = 50;

struct Capture {
    const char* name;
    bool capture_all;
};

class LongRun : public ::testing::TestWithParam<Capture> {};

TEST_P(LongRun, KeepsWhatItWasToldAndCountsEverything)
{
    BenchConfig config;
    config.bus_recent_transactions = kRecent;
    config.bus_capture_all = GetParam().capture_all;
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0x378);
    lcd_init();
    for (int i = 0; i < kCharacters; ++i) lcd_wchar('A' + i % 26);

    const BusMonitor& bus = on.bench.bus();
    const BusCounts& counts = bus.counts();
    // Each character costs 14 transactions, so 200 characters give at least 2800; the display init
    // adds more on top, which is why this is a lower bound.
    EXPECT_GE(counts.transactions, 14u * kCharacters);
    // Every transaction the monitor counts ends in a STOP; none is left open.
    EXPECT_EQ(counts.stops, counts.transactions);
    // Each address byte, written byte and read byte draws exactly one acknowledge or
    // not-acknowledge.
    EXPECT_EQ(counts.acks + counts.nacks, counts.address_bytes + counts.data_written + counts.data_read);
    // With capture_all every transaction stays; otherwise only the newest kRecent (50) do, one
    // text line each.
    const std::size_t kept = GetParam().capture_all ? counts.transactions : kRecent;
    EXPECT_EQ(bus.kept_transactions(), kept);
    const std::string text = bus.text();
    EXPECT_EQ(count_lines(text, "\n"), static_cast<int>(kept));
    // The newest is kept either way: the last character's low half, E low.
    const int last = 'A' + (kCharacters - 1) % 26;
    char tail[32];
    // The last character is 'A' + 199 % 26 = 'R' (0x52); its low half 2 becomes 0x20, and with
    // 0x0C added the byte reads "2c".
    std::snprintf(tail, sizeof tail, "S 0x38 W A | %02x A | P\n", ((last & 0x0F) << 4) | 0x0C);
    EXPECT_EQ(text.substr(text.size() - std::string(tail).size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Monitor, LongRun,
                         ::testing::Values(Capture{"Recent", false}, Capture{"Everything", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BusMonitor, ClearForgetsTheEventsButNotTheCounts)
{
    OnBench on;
    ASSERT_EQ(init_iic(0), 0x378);
    iic_tx_pcf8574(0x12, 0);
    // Only the recorded events go; the next text holds just the second write, while both
    // transactions and both data bytes stay counted.
    on.bench.bus().clear();
    iic_tx_pcf8574(0x34, 0);
    EXPECT_EQ(on.bench.bus().text(), "S 0x38 W A | 34 A | P\n");
    EXPECT_EQ(on.bench.bus().counts().transactions, 2u);
    EXPECT_EQ(on.bench.bus().counts().data_written, 2u);
}

}  // namespace
}  // namespace lptbus::sim
