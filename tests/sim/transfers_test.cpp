// Message-list transfers to any 7-bit address, as the bus monitor sees them
// on the wire, and how each failure leaves the bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "on_bench.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

constexpr std::uint8_t kExpander = 0x20;         // a PCF8574 fitted by the fixture
constexpr std::uint8_t kClassicExpander = 0x38;  // a PCF8574A, the bench's own
constexpr int kDataRegister = 0x378;

// Two expanders and no display, so that the pins read back what was written.
BenchConfig two_expanders()
{
    BenchConfig config;
    config.display = false;
    config.devices = {{"pcf8574", kExpander, ""}};
    return config;
}

class Transfers : public ::testing::Test {
protected:
    Transfers() : on(two_expanders()) { EXPECT_EQ(init_iic(0), kDataRegister); }

    void expect_bus_released() const
    {
        EXPECT_EQ(on.bench.peek(kDataRegister), 0x00) << "our drivers let go";
        EXPECT_TRUE(on.bench.scl());
        EXPECT_TRUE(on.bench.sda());
    }

    OnBench on;
};

// ---- Shapes ------------------------------------------------------------------

struct Message {
    std::uint8_t address;
    bool read;
    std::vector<std::uint8_t> bytes;  // to send, or expected back
};

struct Shape {
    const char* name;
    std::vector<Message> messages;
    const char* wire;  // the monitor's text: address bytes whole, "|" after each acknowledge
};

class TransferShapes : public Transfers, public ::testing::WithParamInterface<Shape> {};

TEST_P(TransferShapes, GoOutAsOneTransaction)
{
    std::vector<std::vector<unsigned char>> buffers;
    std::vector<lptbus_i2c_msg> msgs;
    for (const Message& m : GetParam().messages) buffers.emplace_back(m.bytes.begin(), m.bytes.end());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const Message& m = GetParam().messages[i];
        const auto read = static_cast<unsigned short>(m.read ? LPTBUS_I2C_READ : 0);
        if (m.read) std::fill(buffers[i].begin(), buffers[i].end(), 0xEE);
        msgs.push_back({m.address, read, static_cast<unsigned short>(buffers[i].size()), buffers[i].data()});
    }
    on.bench.bus().clear();

    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer(msgs.data(), static_cast<int>(msgs.size()), &where), LPTBUS_OK);

    EXPECT_EQ(on.bench.bus().text(), GetParam().wire);
    EXPECT_EQ(where.status, LPTBUS_OK);
    EXPECT_EQ(where.message, static_cast<int>(msgs.size()));
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (GetParam().messages[i].read) {
            EXPECT_EQ(std::vector<std::uint8_t>(buffers[i].begin(), buffers[i].end()), GetParam().messages[i].bytes)
                << "message " << i;
        }
    }
    expect_bus_released();
}

INSTANTIATE_TEST_SUITE_P(
    OnTheWire, TransferShapes,
    ::testing::Values(
        Shape{"Write", {{kExpander, false, {0x12, 0x34}}}, "S 0x20 W A | 12 A | 34 A | P\n"},
        Shape{"Read", {{kExpander, true, {0xFF, 0xFF, 0xFF}}}, "S 0x20 R A | ff A | ff A | ff N | P\n"},
        Shape{"WriteThenReadAfterARepeatedStart",
              {{kExpander, false, {0x0F}}, {kExpander, true, {0x0F, 0x0F}}},
              "S 0x20 W A | 0f A | Sr 0x20 R A | 0f A | 0f N | P\n"},
        Shape{"QuickWrite", {{kExpander, false, {}}}, "S 0x20 W A | P\n"},
        Shape{"QuickRead", {{kClassicExpander, true, {}}}, "S 0x38 R A | P\n"},
        // P7 low: the slave holds SDA for its first bit after the address.
        Shape{"QuickReadOfADeviceSendingAZeroFirst",
              {{kExpander, false, {0x0F}}, {kExpander, true, {}}},
              "S 0x20 W A | 0f A | Sr 0x20 R A | 0f N | P\n"},
        Shape{"SeveralDevices",
              {{kExpander, false, {0x55}}, {kClassicExpander, false, {0xA0}}, {kExpander, true, {0x55}},
               {kClassicExpander, true, {0xA0}}},
              "S 0x20 W A | 55 A | Sr 0x38 W A | a0 A | Sr 0x20 R A | 55 N | Sr 0x38 R A | a0 N | P\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Transfers, TheCommonShapesAreOneTransactionEach)
{
    const unsigned char pins[] = {0x5A};
    unsigned char back[2] = {};
    on.bench.bus().clear();
    EXPECT_EQ(lptbus_i2c_write(kExpander, pins, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_i2c_read(kExpander, back, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_i2c_write_read(kExpander, pins, 1, back, 2), LPTBUS_OK);
    EXPECT_EQ(on.bench.bus().text(),
              "S 0x20 W A | 5a A | P\n"
              "S 0x20 R A | 5a N | P\n"
              "S 0x20 W A | 5a A | Sr 0x20 R A | 5a A | 5a N | P\n");
    EXPECT_EQ(back[0], 0x5A);
    EXPECT_EQ(back[1], 0x5A);
}

// ---- Failures ----------------------------------------------------------------

struct Failure {
    const char* name;
    void (*inject)(Faults&);
    int status;
    int message;
    int byte;
    const char* wire;  // nullptr: not looked at
};

class TransferFailures : public Transfers, public ::testing::WithParamInterface<Failure> {};

TEST_P(TransferFailures, SayWhereAndLeaveTheBusReleased)
{
    Faults faults;
    GetParam().inject(faults);
    on.bench.set_faults(faults);
    unsigned char first[] = {0x11};
    unsigned char second[] = {0x22, 0x33};
    const lptbus_i2c_msg msgs[] = {{kExpander, 0, 1, first}, {kClassicExpander, 0, 2, second}};
    on.bench.bus().clear();

    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer(msgs, 2, &where), GetParam().status);
    EXPECT_EQ(where.status, GetParam().status);
    EXPECT_EQ(where.message, GetParam().message);
    EXPECT_EQ(where.byte, GetParam().byte);
    if (GetParam().wire != nullptr) {
        EXPECT_EQ(on.bench.bus().text(), GetParam().wire);
    }
    on.bench.set_faults({});
    expect_bus_released();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferFailures,
    ::testing::Values(
        Failure{"NoAcknowledgeOfTheAddress", [](Faults& f) { f.absent_expanders = 0x01; }, LPTBUS_ERROR_NACK_ADDRESS,
                1, -1, "S 0x20 W A | 11 A | Sr 0x38 W N | P\n"},
        Failure{"NoAcknowledgeOfADataByte", [](Faults& f) { f.nack_data_expanders = 0x01; },
                LPTBUS_ERROR_NACK_DATA, 1, 0, "S 0x20 W A | 11 A | Sr 0x38 W A | 22 N | P\n"},
        Failure{"SclStuckLow", [](Faults& f) { f.scl_stuck_low = true; }, LPTBUS_ERROR_TIMEOUT, 0, -1, nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Transfers, ASlaveStretchingTheClockPastTheBoundTimesOutAndIsLetGo)
{
    Faults faults;
    faults.scl_stretch_ns = 200'000'000;  // longer than the library's wait bound at 1 us per access
    on.bench.set_faults(faults);
    unsigned char byte[] = {0x11};
    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer(std::vector<lptbus_i2c_msg>{{kExpander, 0, 1, byte}}.data(), 1, &where),
              LPTBUS_ERROR_TIMEOUT);
    EXPECT_EQ(where.message, 0);
    on.bench.set_faults({});
    on.bench.advance_ns(faults.scl_stretch_ns);
    expect_bus_released();
}

TEST(TransfersWithoutAPort, TouchNothing)
{
    BenchConfig config;
    config.faults.adapter_absent = true;
    OnBench on(config);
    ASSERT_EQ(init_iic(0), 0) << "closes whatever port an earlier test opened";
    const std::uint64_t before = on.bench.accesses();
    unsigned char byte[] = {0};
    const lptbus_i2c_msg msg{kExpander, 0, 1, byte};
    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer(&msg, 1, &where), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(where.status, LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_i2c_write(kExpander, byte, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(on.bench.accesses(), before);
}

TEST_F(Transfers, RefuseWhatCannotBeSentAndTouchNothing)
{
    unsigned char byte[] = {0};
    const lptbus_i2c_msg too_high{0x80, 0, 1, byte};
    const lptbus_i2c_msg no_buffer{kExpander, LPTBUS_I2C_READ, 1, nullptr};
    const lptbus_i2c_msg good{kExpander, 0, 1, byte};
    const lptbus_i2c_msg unknown_flag{kExpander, LPTBUS_I2C_READ | 0x0100, 1, byte};
    const lptbus_i2c_msg good_then_bad[] = {good, too_high};
    constexpr int kLongList = 10'000;
    std::vector<lptbus_i2c_msg> bad_at_the_end(kLongList, good);
    bad_at_the_end.back() = unknown_flag;
    const std::uint64_t before = on.bench.accesses();

    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_i2c_transfer(&too_high, 1, &where), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(where.status, LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(where.message, 0);
    EXPECT_EQ(lptbus_i2c_transfer(&unknown_flag, 1, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_transfer(bad_at_the_end.data(), kLongList, &where), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(where.message, kLongList - 1) << "the bad message, wherever it is in the list";
    EXPECT_EQ(lptbus_i2c_transfer(&no_buffer, 1, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_transfer(good_then_bad, 2, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_transfer(&good, -1, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_transfer(nullptr, 1, nullptr), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_write(0x80, byte, 1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_write(-1, byte, 1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_read(kExpander, byte, -1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_read(kExpander, byte, 0x10000), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_i2c_write_read(kExpander, nullptr, 1, byte, 1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(on.bench.accesses(), before);

    EXPECT_EQ(lptbus_i2c_transfer(nullptr, 0, &where), LPTBUS_OK) << "an empty list is nothing to send";
    EXPECT_EQ(on.bench.accesses(), before);
}

}  // namespace
}  // namespace lptbus::sim
