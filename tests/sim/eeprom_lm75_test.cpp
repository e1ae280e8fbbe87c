// The 24C02 EEPROM and the LM75 sensor, driven through the library's
// message-list transfers.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "on_bench.h"
#include "sim/devices/device_registry.h"
#include "sim/devices/eeprom24c02.h"
#include "sim/devices/lm75.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;
using Bytes = std::vector<unsigned char>;

// 24C02 at 0x50 and LM75 at 0x48; tests use 0x57 as an address nothing answers.
constexpr std::uint8_t kEeprom = 0x50;
constexpr std::uint8_t kSensor = 0x48;

// The sensor setting is passed to the LM75 model as its setting string, such as "temp=-10.5".
BenchConfig eeprom_and_sensor(const std::string& sensor_setting = "")
{
    BenchConfig config;
    config.devices = {{"eeprom24c02", kEeprom, ""}, {"lm75", kSensor, sensor_setting}};
    return config;
}

class OnTheBus : public ::testing::Test {
protected:
    OnTheBus() : on(eeprom_and_sensor()) { EXPECT_NE(init_iic(0), 0); }

    // Typed access to the bench's device models, for checking state that the bus cannot show, such
    // as write cycles.
    Eeprom24c02& eeprom() { return on.bench.device<Eeprom24c02>(kEeprom); }
    Lm75& sensor() { return on.bench.device<Lm75>(kSensor); }

    // Sends the command bytes and reads length bytes in one library call; if the call fails the
    // EXPECT reports it and the zero-filled buffer is returned.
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
    // Lets the first write cycle finish; without this the second write's address would go
    // unanswered, as the next test shows.
    on.bench.advance_ns(Eeprom24c02::kWriteCycleNs);
    ASSERT_EQ(lptbus_i2c_write(kEeprom, ten.data(), static_cast<int>(ten.size())), LPTBUS_OK);
    on.bench.advance_ns(Eeprom24c02::kWriteCycleNs);

    // First write: a and b go to 0x0E and 0x0F, then c and d wrap to 0x08 and 0x09. Second: 0..7
    // fill 0x10-0x17, then 8 and 9 overwrite 0x10 and 0x11. 0x0A-0x0D keep 0xFF.
    const Bytes expected = {'c', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 8, 9, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(read_from(kEeprom, {0x08}, 16), expected);
    // One cycle per write message, whatever its length.
    EXPECT_EQ(eeprom().write_cycles(), 2u);
}

TEST_F(OnTheBus, DuringTheWriteCycleTheAddressGoesUnanswered)
{
    const Bytes write = {0x20, 0x5A};
    ASSERT_EQ(lptbus_i2c_write(kEeprom, write.data(), 2), LPTBUS_OK);
    const std::uint64_t written = on.bench.now_ns();

    // Acknowledge polling: a quick write until the part answers again.
    int polls = 0;
    // Starts as a NACK so the loop sends at least once; the 10'000 cap keeps a part that never
    // answers from hanging the test.
    int status = LPTBUS_ERROR_NACK_ADDRESS;
    lptbus_i2c_result where{};
    while (status == LPTBUS_ERROR_NACK_ADDRESS && polls < 10'000) {
        // A zero-length write sends only the address, and byte -1 in the result marks a failure on
        // that address byte.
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

// ---- Polling through the write cycle ------------------------------------------

constexpr std::uint64_t kNsPerMs = 1'000'000;

TEST_F(OnTheBus, APolledReadWaitsOutTheWriteCycle)
{
    const Bytes write = {0x20, 0x5A};
    ASSERT_EQ(lptbus_i2c_write(kEeprom, write.data(), 2), LPTBUS_OK);
    const std::uint64_t written = on.bench.now_ns();

    unsigned char word = 0x20;
    unsigned char in = 0;
    const lptbus_i2c_msg messages[] = {{kEeprom, 0, 1, &word}, {kEeprom, LPTBUS_I2C_READ, 1, &in}};
    lptbus_i2c_result where{};
    // Retries the whole two-message list while the first address goes unanswered; message 2 in the
    // result means both messages completed.
    EXPECT_EQ(lptbus_i2c_transfer_polled(messages, 2, &where, LPTBUS_I2C_POLL_MS), LPTBUS_OK);
    EXPECT_EQ(in, 0x5A);
    EXPECT_EQ(where.message, 2);
    const std::uint64_t waited = on.bench.now_ns() - written;
    EXPECT_GE(waited, Eeprom24c02::kWriteCycleNs);
    EXPECT_LT(waited, Eeprom24c02::kWriteCycleNs + 2 * kNsPerMs) << "one try a millisecond";
    // One sleep per whole millisecond of the write cycle: a 5 ms cycle would take five sleeps
    // before the try that is answered.
    EXPECT_EQ(on.bench.sleeps(), Eeprom24c02::kWriteCycleNs / kNsPerMs);
}

TEST_F(OnTheBus, APolledWriteAfterAWriteLandsBoth)
{
    const Bytes first = {0x30, 0x11};
    const Bytes second = {0x38, 0x22};
    // The message's buffer pointer is non-const, so the vectors' data are cast; the transfer only
    // writes from them.
    const lptbus_i2c_msg messages[] = {{kEeprom, 0, 2, const_cast<unsigned char*>(first.data())},
                                       {kEeprom, 0, 2, const_cast<unsigned char*>(second.data())}};
    // The first polled write answers at once and starts a cycle, and the second polls through that
    // cycle. The advance then finishes the second cycle before the contents are checked.
    ASSERT_EQ(lptbus_i2c_transfer_polled(&messages[0], 1, nullptr, LPTBUS_I2C_POLL_MS), LPTBUS_OK);
    ASSERT_EQ(lptbus_i2c_transfer_polled(&messages[1], 1, nullptr, LPTBUS_I2C_POLL_MS), LPTBUS_OK);
    on.bench.advance_ns(Eeprom24c02::kWriteCycleNs);
    EXPECT_EQ(eeprom().at(0x30), 0x11);
    EXPECT_EQ(eeprom().at(0x38), 0x22);
    EXPECT_EQ(eeprom().write_cycles(), 2u);
}

TEST_F(OnTheBus, PollingANobodyEndsAtItsTimeout)
{
    constexpr int kTimeoutMs = 25;
    const std::uint64_t begun = on.bench.now_ns();
    const lptbus_i2c_msg nobody{0x57, 0, 0, nullptr};
    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer_polled(&nobody, 1, &where, kTimeoutMs), LPTBUS_ERROR_NACK_ADDRESS);
    EXPECT_EQ(where.byte, -1);
    const std::uint64_t spent = on.bench.now_ns() - begun;
    // With a 25 ms timeout the polling gives up between 25 and 27 ms after starting.
    EXPECT_GE(spent, kTimeoutMs * kNsPerMs);
    EXPECT_LT(spent, (kTimeoutMs + 2) * kNsPerMs);
}

// A clock that always returns 1 makes elapsed time stay zero.
unsigned long long stopped_clock(void*)
{
    return 1;
}

TEST_F(OnTheBus, AClockThatStandsStillStillEndsThePolling)
{
    lptbus_set_clock(stopped_clock, nullptr);
    const lptbus_i2c_msg nobody{0x57, 0, 0, nullptr};
    // A 10 ms timeout still ends: the count of tries bounds it even though the clock shows no time
    // passing.
    const int status = lptbus_i2c_transfer_polled(&nobody, 1, nullptr, 10);
    // The bench clock is put back before any assertion, so the rest of the test and the bench run
    // on simulated time again.
    lptbus_set_clock(Bench::clock_ns, &on.bench);
    EXPECT_EQ(status, LPTBUS_ERROR_NACK_ADDRESS);
    EXPECT_EQ(on.bench.sleeps(), 10u) << "eleven tries, a sleep between each two";
}

struct OneTry {
    const char* name;
    int timeout_ms;
    std::vector<lptbus_i2c_msg> messages;
    int status;
};

class PollingTriesOnce : public OnTheBus, public ::testing::WithParamInterface<OneTry> {};

// Only an unanswered first address is a busy device: everything else is the
// transfer's own result, at the cost of one plain transfer.
TEST_P(PollingTriesOnce, AsAPlainTransferDoes)
{
    const std::vector<lptbus_i2c_msg>& messages = GetParam().messages;
    const int count = static_cast<int>(messages.size());
    // A plain transfer's bus accesses are counted first. The polled call must then cost exactly
    // the same and sleep never, which is what one try means.
    const std::uint64_t before = on.bench.accesses();
    EXPECT_EQ(lptbus_i2c_transfer(messages.data(), count, nullptr), GetParam().status);
    const std::uint64_t plain = on.bench.accesses() - before;

    EXPECT_EQ(lptbus_i2c_transfer_polled(messages.data(), count, nullptr, GetParam().timeout_ms),
              GetParam().status);
    EXPECT_EQ(on.bench.accesses() - before - plain, plain);
    EXPECT_EQ(on.bench.sleeps(), 0u);
}

// A global, so the pointers in the parameter table below stay valid for as long as the
// instantiated tests run.
unsigned char g_word = 0x00;

// Timeout 0 or negative allows one try. A NACK on the second message's address is returned, not
// retried. 0x80 does not fit a 7-bit address, so it is an argument error before any try.
INSTANTIATE_TEST_SUITE_P(
    Eeprom, PollingTriesOnce,
    ::testing::Values(
        OneTry{"NoTimeout", 0, {{0x57, 0, 0, nullptr}}, LPTBUS_ERROR_NACK_ADDRESS},
        OneTry{"NegativeTimeout", -5, {{0x57, 0, 0, nullptr}}, LPTBUS_ERROR_NACK_ADDRESS},
        OneTry{"Answered", LPTBUS_I2C_POLL_MS, {{kEeprom, LPTBUS_I2C_READ, 1, &g_word}}, LPTBUS_OK},
        OneTry{"SecondAddressUnanswered", LPTBUS_I2C_POLL_MS,
               {{kEeprom, 0, 1, &g_word}, {0x57, LPTBUS_I2C_READ, 1, &g_word}}, LPTBUS_ERROR_NACK_ADDRESS},
        OneTry{"BadArgument", LPTBUS_I2C_POLL_MS, {{0x80, 0, 0, nullptr}}, LPTBUS_ERROR_ARGUMENT}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The array holds 0..255 at addresses 0..255, so each byte read equals the address it came from.
TEST_F(OnTheBus, ASequentialReadRunsRoundTheArrayAndACurrentAddressReadGoesOn)
{
    std::vector<std::uint8_t> counting(Eeprom24c02::kSize);
    std::iota(counting.begin(), counting.end(), std::uint8_t{0});
    eeprom().load(0, counting);

    // Reads run round the whole array, unlike page writes: 0xFE, 0xFF, then 0x00 and 0x01.
    EXPECT_EQ(read_from(kEeprom, {0xFE}, 4), (Bytes{0xFE, 0xFF, 0x00, 0x01}));
    Bytes next(1);
    // A read with no word address continues at 0x02, leaving the word address at 0x03.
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

// A nine-bit two's complement in half degrees, left-justified: 23.5 gives 0x17 0x80. -25 gives 256
// - 25 = 0xE7, and -0.5 gives 0xFF 0x80. 200.2 is held to the 125 maximum, 0x7D.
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
    // 75 is 0x4B and 80 is 0x50 in the high byte.
    EXPECT_EQ(read_from(kSensor, {Lm75::Hysteresis}, 2), (Bytes{0x4B, 0x00})) << "75 degrees at power-on";
    EXPECT_EQ(read_from(kSensor, {Lm75::Overtemperature}, 2), (Bytes{0x50, 0x00})) << "80 degrees";

    // 0x5A is 90, and 0xFF's top bit adds the half; its other seven bits are dropped, so the low
    // byte reads 0x80.
    const Bytes tos = {Lm75::Overtemperature, 0x5A, 0xFF};  // 90.5; the unused low bits read 0
    const Bytes configuration = {Lm75::Configuration, 0x18};
    ASSERT_EQ(lptbus_i2c_write(kSensor, tos.data(), 3), LPTBUS_OK);
    ASSERT_EQ(lptbus_i2c_write(kSensor, configuration.data(), 2), LPTBUS_OK);
    // The third byte read is 0x5A again: reading past the two-byte register starts it over rather
    // than moving to the next register. The one-byte configuration register likewise repeats.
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
    // Each setting is refused: an empty value, a non-number, 130 beyond the 125 maximum, and an
    // unknown key. The EEPROM model accepts no "big" setting either.
    for (const char* bad : {"temp=", "temp=warm", "temp=130", "heat=20"}) {
        EXPECT_THROW(make_device({"lm75", kSensor, bad}, config), std::invalid_argument) << bad;
    }
    EXPECT_THROW(make_device({"eeprom24c02", kEeprom, "big"}, config), std::invalid_argument);
}

}  // namespace
}  // namespace lptbus::sim
