// The display driver's streamed writes keep the I2C timing the delay finder
// promises: at the delay it gives for fast mode, in either wire mode, a whole
// screen of streamed text meets fast mode on the wire with no clock stretch
// missed, the display reads back what was written and sees no violation.
#include <gtest/gtest.h>

#include <string>

#include "lptbus.h"
#include "sim/bench.h"
#include "sim/trace/delay_finder.h"
#include "wire_mode.h"

namespace lptbus::sim::trace {
namespace {

struct StreamedCase {
    std::uint64_t access_ns;
    bool stretching_honoured;  // false: the master does not read SCL back
};

class StreamedAtTheFoundDelay : public ::testing::TestWithParam<StreamedCase> {};

TEST_P(StreamedAtTheFoundDelay, MeetsFastMode)
{
    const StreamedCase c = GetParam();
    const WireMode mode(c.stretching_honoured);
    const DelayFinding finding = find_port_delays(c.access_ns);
    ASSERT_TRUE(finding.fast);

    BenchConfig config;
    config.access_ns = c.access_ns;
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
    char top[17] = {};
    char bottom[17] = {};
    ASSERT_EQ(lptbus_lcd_read(&lcd, 0, 0, top, 16), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_read(&lcd, 1, 0, bottom, 16), LPTBUS_OK);
    bench.remove_listener(&monitor);
    set_port_delay(0);

    EXPECT_TRUE(monitor.meets(BusMode::Fast));
    EXPECT_FALSE(monitor.missed_stretches());
    EXPECT_STREQ(top, "fast mode holds ");
    EXPECT_STREQ(bottom, "at found delay  ");
    EXPECT_EQ(bench.display().violation_count(), 0u) << bench.display().violations_text();
}

INSTANTIATE_TEST_SUITE_P(WireModes, StreamedAtTheFoundDelay,
                         ::testing::Values(StreamedCase{50, true}, StreamedCase{1000, true},
                                           StreamedCase{1000, false}),
                         [](const auto& param_info) {
                             return "access_ns_" + std::to_string(param_info.param.access_ns) +
                                    (param_info.param.stretching_honoured ? "_read_back" : "_stretch_free");
                         });

}  // namespace
}  // namespace lptbus::sim::trace
