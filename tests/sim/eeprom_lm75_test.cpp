// The 24C02 EEPROM and the LM75 sensor, driven through the library's
// message-list transfers.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "on_bench.h"
#include "sim/device_registry.h"
#include "sim/eeprom24c02.h"
#include "sim/lm75.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;
using Bytes = std::vector<unsigned char>;

constexpr std::uint8_t kEeprom = 0x50;
constexpr std::uint8_t kSensor = 0x48;

BenchConfig eeprom_and_sensor(const std::string& sensor_setting = "")
{
    BenchConfig config;
    config.devices = {{"eeprom24c02", kEeprom, ""}, {"lm75", kSensor, sensor_setting}};
    return config;
}

class OnTheBus : public ::testing::Test {
protected:
    OnTheBus() : on(eeprom_and_sensor()) { EXPECT_NE(init_iic(0), 0); }

    Eeprom24c02& eeprom() { return on.bench.device<Eeprom24c02>(kEeprom); }
    Lm75& sensor() { return on.bench.device<Lm75>(kSensor); }

    Bytes read_from(std::uint8_t address, Bytes command, int length)
    {
        Bytes in(static_cast<std::size_t>(length));
        EXPECT_EQ(lptbus_i2c_write_read(address, command.data(), static_cast<int>(command.size()), in.data(), length),
                  LPTBUS_OK);
        return in;
    }

    OnBench on;
};

// ---- 24C02 -------------------------------------------------------------------

TEST_F(OnTheBus, APageWriteWrapsWithinItsPage)
{
    // Word 0x0E: the last two of page 0x08-0x0F, then round to its start;
    // ten bytes into page 0x10: the ninth and tenth land on the first two.
    const Bytes near_the_end = {0x0E, 'a', 'b', 'c', 'd'};
    const Bytes ten = {0x10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(lptbus_i2c_write(kEeprom, near_the_end.data(), static_cast<int>(near_the_end.size())), LPTBUS_OK);
    on.bench.advance_ns(Eeprom24c02::kWriteCycleNs);
    ASSERT_EQ(lptbus_i2c_write(kEeprom, ten.data(), static_cast<int>(ten.size())), LPTBUS_OK);
    on.bench.advance_ns(Eeprom24c02::kWriteCycleNs);

    const Bytes expected = {'c', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 8, 9, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(read_from(kEeprom, {0x08}, 16), expected);
    EXPECT_EQ(eeprom().write_cycles(), 2u);
}

TEST_F(OnTheBus, DuringTheWriteCycleTheAddressGoesUnanswered)
{
    const Bytes write = {0x20, 0x5A};
    ASSERT_EQ(lptbus_i2c_write(kEeprom, write.data(), 2), LPTBUS_OK);
    const std::uint64_t written = on.bench.now_ns();

    // Acknowledge polling: a quick write until the part answers again.
    int polls = 0;
    int status = LPTBUS_ERROR_NACK_ADDRESS;
    lptbus_i2c_result where{};
    while (status == LPTBUS_ERROR_NACK_ADDRESS && polls < 10'000) {
        const lptbus_i2c_msg poll{kEeprom, 0, 0, nullptr};
        status = lptbus_i2c_transfer(&poll, 1, &where);
        if (status == LPTBUS_ERROR_NACK_ADDRESS) {
            EXPECT_EQ(where.byte, -1);
            ++polls;
        }
    }
    EXPECT_EQ(status, LPTBUS_OK);
    EXPECT_GT(polls, 0);
    EXPECT_GE(on.bench.now_ns() - written, Eeprom24c02::kWriteCycleNs);
    EXPECT_FALSE(eeprom().in_write_cycle());
    EXPECT_EQ(read_from(kEeprom, {0x20}, 1), Bytes{0x5A});
}

TEST_F(OnTheBus, ASequentialReadRunsRoundTheArrayAndACurrentAddressReadGoesOn)
{
    std::vector<std::uint8_t> counting(Eeprom24c02::kSize);
    std::iota(counting.begin(), counting.end(), std::uint8_t{0});
    eeprom().load(0, counting);

    EXPECT_EQ(read_from(kEeprom, {0xFE}, 4), (Bytes{0xFE, 0xFF, 0x00, 0x01}));
    Bytes next(1);
    EXPECT_EQ(lptbus_i2c_read(kEeprom, next.data(), 1), LPTBUS_OK);
    EXPECT_EQ(next, Bytes{0x02});
    EXPECT_EQ(eeprom().word_address(), 0x03);
}

// ---- LM75 --------------------------------------------------------------------

struct Reading {
    const char* name;
    double set;
    Bytes wire;  // the temperature register, most significant byte first
};

class Temperatures : public OnTheBus, public ::testing::WithParamInterface<Reading> {};

TEST_P(Temperatures, ReadAsNineBitsLeftJustified)
{
    sensor().set_temperature(GetParam().set);
    EXPECT_EQ(read_from(kSensor, {Lm75::Temperature}, 2), GetParam().wire);
}

INSTANTIATE_TEST_SUITE_P(
    Lm75, Temperatures,
    ::testing::Values(Reading{"Positive", 23.0, {0x17, 0x00}}, Reading{"HalfDegree", 23.5, {0x17, 0x80}},
                      Reading{"MinusHalf", -0.5, {0xFF, 0x80}}, Reading{"Negative", -25.0, {0xE7, 0x00}},
                      Reading{"Hottest", 125.0, {0x7D, 0x00}}, Reading{"Coldest", -55.0, {0xC9, 0x00}},
                      Reading{"ClampedAndRounded", 200.2, {0x7D, 0x00}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(OnTheBus, TheLimitsAndConfigurationKeepWhatIsWritten)
{
    EXPECT_EQ(read_from(kSensor, {Lm75::Hysteresis}, 2), (Bytes{0x4B, 0x00})) << "75 degrees at power-on";
    EXPECT_EQ(read_from(kSensor, {Lm75::Overtemperature}, 2), (Bytes{0x50, 0x00})) << "80 degrees";

    const Bytes tos = {Lm75::Overtemperature, 0x5A, 0xFF};  // 90.5; the unused low bits read 0
    const Bytes configuration = {Lm75::Configuration, 0x18};
    ASSERT_EQ(lptbus_i2c_write(kSensor, tos.data(), 3), LPTBUS_OK);
    ASSERT_EQ(lptbus_i2c_write(kSensor, configuration.data(), 2), LPTBUS_OK);
    EXPECT_EQ(read_from(kSensor, {Lm75::Overtemperature}, 3), (Bytes{0x5A, 0x80, 0x5A}));
    EXPECT_EQ(read_from(kSensor, {Lm75::Configuration}, 2), (Bytes{0x18, 0x18}));

    Bytes again(2);  // the pointer stays where the last write left it
    EXPECT_EQ(lptbus_i2c_read(kSensor, again.data(), 2), LPTBUS_OK);
    EXPECT_EQ(again, (Bytes{0x18, 0x18}));
}

TEST(Lm75Setting, GivesThePowerOnTemperature)
{
    BenchConfig config = eeprom_and_sensor("temp=-10.5");
    Bench bench(config);
    EXPECT_EQ(bench.device<Lm75>(kSensor).temperature(), -10.5);
    for (const char* bad : {"temp=", "temp=warm", "temp=130", "heat=20"}) {
        EXPECT_THROW(make_device({"lm75", kSensor, bad}, config), std::invalid_argument) << bad;
    }
    EXPECT_THROW(make_device({"eeprom24c02", kEeprom, "big"}, config), std::invalid_argument);
}

}  // namespace
}  // namespace lptbus::sim
