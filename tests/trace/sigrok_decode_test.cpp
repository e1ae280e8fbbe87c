// A trace of a real display scenario, decoded by sigrok's I2C decoder, must
// show exactly the transactions the bench's bus monitor saw on the wire.
#include "sim/bench.h"
#include "sim/trace/vcd_capture.h"
#include "sigrok_cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lptbus::sim::trace {
namespace {

using lptbus::test::sigrok_decode;
using lptbus::test::sigrok_installed;

constexpr int kDisplayExpander = 0;
constexpr int kNackingExpander = 1;  // acknowledges its address, not data
constexpr int kAbsentExpander = 3;
constexpr std::uint8_t kDisplayWriteAddress = 0x70;
constexpr int kSomePins = 0x55;

TEST(SigrokDecode, DisplayScenarioDecodesToWhatTheBenchSaw)
{
    if (!sigrok_installed()) {
        GTEST_SKIP() << "sigrok-cli is not installed";
    }
    BenchConfig config;
    config.expanders = static_cast<std::uint8_t>((1U << kDisplayExpander) | (1U << kNackingExpander));
    config.faults.nack_data_expanders = static_cast<std::uint8_t>(1U << kNackingExpander);
    Bench bench(config);
    bench.install();
    ASSERT_NE(init_iic(0), 0);
    lcd_init();
    lcd_backlight(1);
    bench.bus().clear();

    const std::string path = ::testing::TempDir() + "lptbus_display_" + std::to_string(getpid()) + ".vcd";
    {
        std::ofstream file(path);
        VcdCapture capture(bench, file);
        EXPECT_EQ(lcd_wchar('H'), 1);
        EXPECT_EQ(iic_tx_pcf8574(kSomePins, kAbsentExpander), 0);   // address NACKed, left open
        EXPECT_EQ(iic_tx_pcf8574(kSomePins, kNackingExpander), 0);  // data NACKed, left open
        iic_stop();
    }

    // 'H' is 0x48: RS set and the backlight on, each half written with E
    // low, high, low.
    const std::vector<std::uint8_t> expected_tail = {0x4C, 0x4D, 0x4C, 0x8C, 0x8D, 0x8C};
    const std::vector<std::uint8_t> written = bench.bus().data_written(kDisplayWriteAddress);
    ASSERT_GT(written.size(), expected_tail.size());  // the busy poll comes first
    const auto tail_start = written.end() - static_cast<std::ptrdiff_t>(expected_tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(tail_start, written.end()), expected_tail);
    const std::string text = bench.bus().text();
    EXPECT_EQ(text.substr(text.rfind("S 0x38 W A | 8c A | P\n")),
              "S 0x38 W A | 8c A | P\nS 0x3b W N | Sr 0x39 W A | 55 N | P\n");

    EXPECT_EQ(sigrok_decode(path), bench.bus().sigrok_text());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace lptbus::sim::trace
