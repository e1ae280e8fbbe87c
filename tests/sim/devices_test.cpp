// Devices other than the classic ones: expanders at any address, the display
// on any expander with either wiring, the registry that builds them, and the
// expander's check of its own bus timing.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "on_bench.h"
#include "sim/devices/device_registry.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

constexpr std::uint8_t kReadBit = 0x01;

// One write of the expander's pins: START, address, pins, STOP.
bool write_pins(std::uint8_t address, std::uint8_t pins)
{
    iic_start();
    const bool acknowledged = iic_send_byte(address << 1) == 1 && iic_send_byte(pins) == 1;
    iic_stop();
    return acknowledged;
}

int read_pins(std::uint8_t address)
{
    iic_start();
    const int acknowledged = iic_send_byte((address << 1) | kReadBit);
    const int pins = iic_read_byte(0);
    iic_stop();
    return acknowledged == 1 ? pins : -1;
}

// ---- Expanders at any address ------------------------------------------------

struct Fitting {
    const char* type;
    std::uint8_t address;
};

class AnotherExpander : public ::testing::TestWithParam<Fitting> {};

TEST_P(AnotherExpander, AnswersAtItsAddressAndDrivesItsPins)
{
    const Fitting f = GetParam();
    BenchConfig config;
    config.devices = {{f.type, f.address, ""}};
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0x378);
    EXPECT_TRUE(write_pins(f.address, 0xA5));
    on.bench.expander_at(f.address).pull_low(0);
    EXPECT_EQ(read_pins(f.address), 0xA4);
    EXPECT_EQ(on.bench.expander_at(f.address).latch(), 0xA5);
    EXPECT_EQ(on.bench.expander(0).latch(), 0xFF);  // the display's expander heard none of it
    EXPECT_EQ(on.bench.bus().data_written(static_cast<std::uint8_t>(f.address << 1)),
              std::vector<std::uint8_t>{0xA5});
}

INSTANTIATE_TEST_SUITE_P(Addresses, AnotherExpander,
                         ::testing::Values(Fitting{"pcf8574", 0x20}, Fitting{"pcf8574", 0x27},
                                           Fitting{"pcf8574a", 0x3B}));  // in the place of an unfitted classic one

TEST(Registry, NamesEveryTypeOnce)
{
    std::vector<std::string> names;
    for (const DeviceType& type : device_types()) names.emplace_back(type.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pcf8574", "pcf8574a", "hd44780", "eeprom24c02", "lm75"}));
    EXPECT_EQ(find_device_type("pcf8574a")->lowest_address, 0x38);
    EXPECT_EQ(find_device_type("eeprom"), nullptr);
}

struct BadConfig {
    const char* name;
    void (*spoil)(BenchConfig&);
};

class ABenchThatCannotBeBuilt : public ::testing::TestWithParam<BadConfig> {};

TEST_P(ABenchThatCannotBeBuilt, SaysSo)
{
    BenchConfig config;
    GetParam().spoil(config);
    EXPECT_THROW(Bench{config}, std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ABenchThatCannotBeBuilt,
    ::testing::Values(
        BadConfig{"UnknownType", [](BenchConfig& c) { c.devices = {{"eeprom", 0x50, ""}}; }},
        BadConfig{"AddressOutOfRange", [](BenchConfig& c) { c.devices = {{"pcf8574", 0x38, ""}}; }},
        BadConfig{"TwoAtOneAddress",
                  [](BenchConfig& c) { c.devices = {{"pcf8574", 0x21, ""}, {"pcf8574", 0x21, ""}}; }},
        BadConfig{"OnAFittedClassicExpander", [](BenchConfig& c) { c.devices = {{"pcf8574a", 0x38, ""}}; }},
        BadConfig{"UnknownWiring", [](BenchConfig& c) { c.display_wiring = "sideways"; }},
        BadConfig{"DisplayWithoutExpander", [](BenchConfig& c) { c.display_expander = 0x27; }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- The display on another expander, driven by hand -------------------------

// Where the display's lines sit on the expander, as the board is built.
struct Board {
    const char* wiring;
    std::uint8_t expander;
    std::uint8_t e;
    std::uint8_t rw;
    std::uint8_t rs;
    std::uint8_t backlight;
};

constexpr Board kBackpackAt27 = {"backpack", 0x27, 0x04, 0x02, 0x01, 0x08};
constexpr Board kBackpackAt3F = {"backpack", 0x3F, 0x04, 0x02, 0x01, 0x08};
constexpr Board kClassicAt20 = {"classic", 0x20, 0x01, 0x02, 0x04, 0x08};

constexpr std::uint64_t kLongestWaitNs = 5'000'000;  // more than any instruction takes

class DisplayOnAnotherExpander : public ::testing::TestWithParam<Board> {
protected:
    static BenchConfig config_for(const Board& b)
    {
        BenchConfig config;
        if (b.expander != kClassicExpanderBase) {
            config.devices = {{b.expander >= kClassicExpanderBase ? "pcf8574a" : "pcf8574", b.expander, ""}};
        }
        config.display_expander = b.expander;
        config.display_wiring = b.wiring;
        return config;
    }
    void SetUp() override { ASSERT_EQ(init_iic(0), 0x378); }

    // A half: data and RS set up with E low, then E high, then E low.
    void nibble(bool data, int value)
    {
        const Board& b = GetParam();
        const auto pins = static_cast<std::uint8_t>((value << 4) | b.backlight | (data ? b.rs : 0));
        write_pins(b.expander, pins);
        write_pins(b.expander, pins | b.e);
        write_pins(b.expander, pins);
        on.bench.advance_ns(kLongestWaitNs);
    }
    void byte(bool data, int value)
    {
        nibble(data, value >> 4);
        nibble(data, value & 0x0F);
    }
    OnBench on{config_for(GetParam())};
};

TEST_P(DisplayOnAnotherExpander, TakesTheFourBitInitAndShowsText)
{
    on.bench.advance_ns(Hd44780::kPowerOnNs);
    for (int half : {0x3, 0x3, 0x3, 0x2}) nibble(false, half);
    for (int instruction : {0x28, 0x0C, 0x01, 0x06}) byte(false, instruction);
    for (char c : std::string("Hi!")) byte(true, c);

    const Hd44780& d = on.bench.display();
    EXPECT_TRUE(d.four_bit());
    EXPECT_EQ(d.row(0), "Hi!" + std::string(13, ' '));
    EXPECT_TRUE(on.bench.backlight());
    EXPECT_EQ(d.violations_text(), "");
    EXPECT_EQ(on.bench.expander_at(GetParam().expander).latch() & GetParam().e, 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, DisplayOnAnotherExpander,
                         ::testing::Values(kBackpackAt27, kBackpackAt3F, kClassicAt20),
                         [](const auto& param_info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "%s_at_%02X", param_info.param.wiring, param_info.param.expander);
                             return std::string(name);
                         });

// ---- The expander's own timing check ------------------------------------------

struct Pace {
    const char* name;
    std::uint64_t access_ns;
    bool checked;
    bool violations;
};

class ExpanderTiming : public ::testing::TestWithParam<Pace> {};

// At delay 0 every interval is a few port accesses: 1 us accesses give a
// clock far above 100 kHz, 10 us accesses keep every interval above the
// standard-mode minimum.
TEST_P(ExpanderTiming, RecordsABusTooFastForItsRating)
{
    const Pace p = GetParam();
    BenchConfig config;
    config.access_ns = p.access_ns;
    config.expanders = 0x03;
    config.check_expander_timing = p.checked;
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0x378);
    iic_tx_pcf8574(0x55, 1);
    iic_rx_pcf8574(1);
    for (int sub : {0, 1}) {  // the one addressed and the one that only listens
        const Pcf8574& x = on.bench.expander(sub);
        EXPECT_EQ(x.checks_timing(), p.checked);
        EXPECT_EQ(x.timing_violation_count() != 0, p.violations) << x.timing_violations_text();
        if (p.violations) {
            EXPECT_NE(x.timing_violations_text().find("tLOW"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paces, ExpanderTiming,
                         ::testing::Values(Pace{"TooFast", 1'000, true, true}, Pace{"Slow", 10'000, true, false},
                                           Pace{"Unchecked", 1'000, false, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace lptbus::sim
