// The display driver's streamed writes keep the I2C timing the delay finder
// promises: at the delay it gives for fast mode, a whole screen of streamed
// text meets fast mode on the wire, and the display sees no violation.
#include <gtest/gtest.h>

#include "lptbus.h"
#include "sim/bench.h"
#include "sim/trace/delay_finder.h"

namespace lptbus::sim::trace {
namespace {

class StreamedAtTheFoundDelay : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(StreamedAtTheFoundDelay, MeetsFastMode)
{
    const std::uint64_t access_ns = GetParam();
    const DelayFinding finding = find_port_delays(access_ns);
    ASSERT_TRUE(finding.fast);

    BenchConfig config;
    config.access_ns = access_ns;
    Bench bench(config);
    bench.install();
    ASSERT_NE(init_iic(0), 0);
    set_port_delay(finding.fast->port_delay);
    lptbus_lcd_pins pins;
    lptbus_lcd lcd;
    ASSERT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_setup(&lcd, kClassicExpanderBase, &pins, 16, 2), LPTBUS_OK);

    TimingMonitor monitor(bench.scl(), bench.sda());
    bench.add_listener(&monitor);
    ASSERT_EQ(lptbus_lcd_init(&lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&lcd, 0, 0, "fast mode holds "), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&lcd, 1, 0, "at found delay  "), LPTBUS_OK);
    char back[17] = {};
    ASSERT_EQ(lptbus_lcd_read(&lcd, 1, 0, back, 16), LPTBUS_OK);
    bench.remove_listener(&monitor);
    set_port_delay(0);

    EXPECT_TRUE(monitor.meets(BusMode::Fast));
    EXPECT_STREQ(back, "at found delay  ");
    EXPECT_EQ(bench.display().violation_count(), 0u) << bench.display().violations_text();
}

INSTANTIATE_TEST_SUITE_P(AccessNs, StreamedAtTheFoundDelay, ::testing::Values(50, 1000),
                         [](const auto& param_info) { return "access_ns_" + std::to_string(param_info.param); });

}  // namespace
}  // namespace lptbus::sim::trace
