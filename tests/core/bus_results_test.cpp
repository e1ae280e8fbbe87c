// What the bus operations report to the layers above: an acknowledge, no
// acknowledge, a clock held low past the bound and no open port are four
// different results, where the exported functions give 0 for three of them.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "i2c/bus.h"

namespace lptbus::test {
namespace {

using i2c::Result;

TEST(BusResults, WithoutAnOpenPortNothingReachesThePort)
{
    FakePort port;
    EXPECT_EQ(i2c::start(), Result::NoPort);
    EXPECT_EQ(i2c::send_byte(0x70), Result::NoPort);
    EXPECT_EQ(i2c::read_byte(true).result, Result::NoPort);
    EXPECT_EQ(i2c::stop(), Result::NoPort);
    EXPECT_TRUE(port.take().empty());
}

using BusResultsTest = OpenPortTest;

TEST_F(BusResultsTest, ASentByteReportsTheAcknowledge)
{
    EXPECT_EQ(i2c::start(), Result::Ok);
    EXPECT_EQ(i2c::send_byte(0x70), Result::Nack) << "nobody pulls SDA";
    port.slave_holds_sda = [] { return true; };
    EXPECT_EQ(i2c::send_byte(0x70), Result::Ok);
    port.slave_holds_sda = nullptr;
    const i2c::Received received = i2c::read_byte(false);
    EXPECT_EQ(received.result, Result::Ok);
    EXPECT_EQ(received.byte, 0xFF) << "SDA high on every clock";
    EXPECT_EQ(i2c::stop(), Result::Ok);
}

TEST_F(BusResultsTest, AClockThatNeverComesUpIsATimeoutNotANack)
{
    i2c::start();
    port.scl_stuck_low = true;
    EXPECT_EQ(i2c::send_byte(0x70), Result::ClockTimeout);
    const i2c::Received received = i2c::read_byte(true);
    EXPECT_EQ(received.result, Result::ClockTimeout);
    EXPECT_EQ(received.byte, 0);
    EXPECT_EQ(i2c::start(), Result::ClockTimeout);
    EXPECT_EQ(i2c::stop(), Result::ClockTimeout);
}

}  // namespace
}  // namespace lptbus::test
