// A transaction on a bus that a slave still holds. A stray byte sent on an
// idle bus makes its own START with its first 0 bit and can address the
// expander at 0x38 for a read; from then on the expander shifts its pins out
// on every clock and holds SDA low for each 0. No START can be made over it,
// and the expander's bits read like acknowledges. The newer calls free the
// bus first; the classic calls keep their accesses and report the START that
// never reached the bus.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

constexpr std::uint8_t kExpander = 0x38;
constexpr int kExpanderSubAddress = 0;
constexpr int kStrayByte = 0x38;  // 0 first, then 0111000 and the released acknowledge: 0x71, a read of 0x38

// The last transaction the bus monitor decoded.
std::string last_transaction(const Bench& bench)
{
    const std::string text = bench.bus().text();
    const std::size_t end = text.rfind('\n');
    const std::size_t begin = text.rfind('\n', end - 1);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// The port open, the expander's pins all 0 (so it holds SDA low for every
// bit it sends), then the stray byte; with `acknowledge_clock` also the clock
// on which the expander acknowledges it and starts to send.
void address_the_expander_by_accident(bool acknowledge_clock)
{
    ASSERT_EQ(init_iic(0), 0x378);
    ASSERT_EQ(iic_tx_pcf8574(0x00, kExpanderSubAddress), 1);
    iic_send_byte(kStrayByte);
    if (acknowledge_clock) {
        scl_high();
        scl_low();
    }
}

struct HeldBus {
    const char* name;
    bool acknowledge_clock;
    std::function<int()> call;
    int result;
    const char* transaction;  // the last one the monitor saw
    std::uint8_t latch;       // the expander's latch afterwards
};

class AfterAStrayByte : public ::testing::TestWithParam<HeldBus> {};

TEST_P(AfterAStrayByte, ACallReportsOnlyWhatReachedTheBus)
{
    const HeldBus& p = GetParam();
    OnBench on;
    address_the_expander_by_accident(p.acknowledge_clock);
    EXPECT_FALSE(on.bench.sda()) << "the expander holds SDA low";

    EXPECT_EQ(p.call(), p.result);
    EXPECT_EQ(last_transaction(on.bench), p.transaction);
    EXPECT_EQ(on.bench.expander(kExpanderSubAddress).latch(), p.latch);
}

const std::array<unsigned char, 1> kPattern = {0xA5};

INSTANTIATE_TEST_SUITE_P(
    Calls, AfterAStrayByte,
    ::testing::Values(
        HeldBus{"write_frees_the_bus_first", false,
                [] { return lptbus_i2c_write(kExpander, kPattern.data(), 1); }, LPTBUS_OK,
                "S 0x38 W A | a5 A | P", 0xA5},
        HeldBus{"write_frees_the_bus_mid_byte", true,
                [] { return lptbus_i2c_write(kExpander, kPattern.data(), 1); }, LPTBUS_OK,
                "S 0x38 W A | a5 A | P", 0xA5},
        HeldBus{"read_frees_the_bus_first", true,
                [] {
                    unsigned char pins = 0xEE;
                    const int status = lptbus_i2c_read(kExpander, &pins, 1);
                    return status == LPTBUS_OK ? pins : status;
                },
                0x00, "S 0x38 R A | 00 N | P", 0x00},
        // The classic calls make their accesses as ever: their START is no
        // START, the stray read goes on under them, the write never reaches
        // the latch (its STOP neither: the expander still drives SDA), and
        // they say so.
        HeldBus{"classic_write_reports_the_lost_start", false, [] { return iic_tx_pcf8574(0xA5, kExpanderSubAddress); },
                0, "S 0x38 R A | 00 N", 0x00},
        HeldBus{"classic_read_reports_the_lost_start", true,
                [] {
                    int pins = -1;
                    return _iic_rx_pcf8574(&pins, kExpanderSubAddress) * 0x100 + pins;
                },
                0, "S 0x38 R A | 00 N | P", 0x00}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(AfterAStrayByte, TheDisplayDriverInitialisesAndItsTextReadsBack)
{
    OnBench on;
    address_the_expander_by_accident(true);
    lptbus_lcd_pins pins;
    ASSERT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins), LPTBUS_OK);
    lptbus_lcd lcd{};
    ASSERT_EQ(lptbus_lcd_setup(&lcd, kExpander, &pins, 16, 2), LPTBUS_OK);

    ASSERT_EQ(lptbus_lcd_init(&lcd), LPTBUS_OK);
    ASSERT_EQ(lptbus_lcd_print_at(&lcd, 0, 0, "Hello"), LPTBUS_OK);
    std::array<char, 6> back{};
    ASSERT_EQ(lptbus_lcd_read(&lcd, 0, 0, back.data(), 5), LPTBUS_OK);
    EXPECT_STREQ(back.data(), "Hello");
    EXPECT_TRUE(on.bench.display().four_bit());
}

TEST(AfterAStrayByte, ASlaveThatNeverLetsGoFailsTheCallWithNothingSent)
{
    OnBench on;
    ASSERT_EQ(init_iic(0), 0x378);
    on.bench.hold_sda_low(LPTBUS_RECOVERY_CLOCKS + 1);
    const std::uint64_t transactions = on.bench.bus().counts().transactions;

    EXPECT_EQ(lptbus_i2c_write(kExpander, kPattern.data(), 1), LPTBUS_ERROR_SDA_HELD);
    EXPECT_EQ(on.bench.bus().counts().transactions, transactions);
    EXPECT_EQ(on.bench.expander(kExpanderSubAddress).latch(), 0xFF);
}

}  // namespace
}  // namespace lptbus::sim
