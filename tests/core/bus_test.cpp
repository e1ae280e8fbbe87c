// START, STOP and byte transfers: the exact drive sequences, acknowledge,
// clock stretching and the bound on a clock that never comes up.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "port/port_state.h"

namespace lptbus::test {
namespace {

constexpr int kData = 0x378;
constexpr int kStatus = 0x379;
constexpr int kControl = 0x37A;

using BusTest = OpenPortTest;

TEST_F(BusTest, StartAndStopFromEachBusState)
{
    EXPECT_EQ(iic_start(), 0);  // from idle
    EXPECT_EQ(port.data_writes(), (std::vector<int>{0x00, 0x00, 0x02, 0x03}));
    port.take();
    iic_send_byte(0xFF);
    port.take();
    iic_start();  // from between bytes: a repeated START
    EXPECT_EQ(port.data_writes(), (std::vector<int>{0x01, 0x00, 0x02, 0x03}));
    port.take();
    iic_send_byte(0xFF);
    port.take();
    EXPECT_EQ(iic_stop(), 0);  // from between bytes
    EXPECT_EQ(port.data_writes(), (std::vector<int>{0x03, 0x02, 0x00}));
    port.take();
    iic_stop();  // from idle
    EXPECT_EQ(port.data_writes(), (std::vector<int>{0x02, 0x02, 0x00}));
}

TEST_F(BusTest, SendByteAfterStartClocksOutTheAddressMsbFirst)
{
    iic_start();
    port.take();
    iic_send_byte(0x70);
    const std::vector<int> expected = {
        0x03, 0x02, 0x03,                                        // bit 7: 0
        0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x01,    // bits 6..4: 1
        0x03, 0x02, 0x03, 0x03, 0x02, 0x03, 0x03, 0x02, 0x03, 0x03, 0x02, 0x03,  // bits 3..0
        0x01, 0x00, 0x01,                                        // acknowledge clock
    };
    EXPECT_EQ(port.data_writes(), expected);
    EXPECT_EQ(port.accesses.front(), wr(kControl, 0x07));
}

TEST_F(BusTest, SendByteSendsOnlyTheLowEightBits)
{
    struct Case { int data; std::vector<int> sda_writes; };
    iic_start();
    for (const Case &c : {Case{0x1A5, {0x01, 0x03, 0x01, 0x03, 0x03, 0x01, 0x03, 0x01}},
                          Case{-1, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}}}) {
        port.take();
        iic_send_byte(c.data);
        std::vector<int> bit_writes;
        const auto writes = port.data_writes();
        for (std::size_t bit = 0; bit < 8; ++bit) bit_writes.push_back(writes[bit * 3]);
        EXPECT_EQ(bit_writes, c.sda_writes) << c.data;
    }
}

TEST_F(BusTest, NinthClockSdaLowIsAnAcknowledge)
{
    iic_start();
    EXPECT_EQ(iic_send_byte(0x70), 0) << "nobody pulls SDA";
    port.slave_holds_sda = [] { return true; };
    EXPECT_EQ(iic_send_byte(0x70), 1);
}

TEST_F(BusTest, ReadByteAssemblesTheSampledBitsAndAnswers)
{
    struct Case { std::vector<bool> sda; int ack; int value; int ninth_sda_write; };
    const Case cases[] = {
        {{true, false, true, false, false, true, false, true}, 0, 0xA5, 0x01},
        {std::vector<bool>(8, true), 1, 0xFF, 0x03},
        {std::vector<bool>(8, false), -1, 0x00, 0x03},
    };
    for (const Case &c : cases) {
        iic_start();
        iic_send_byte(0x71);
        port.take();
        std::vector<bool> levels = c.sda;
        std::size_t sampled = 0;
        port.slave_holds_sda = [&] {
            // Each bit is sampled by the one status read after SCL came up.
            return sampled < levels.size() && !levels[sampled];
        };
        port.on_bus_change = [&](bool scl, bool) {
            if (!scl && sampled < levels.size() && port.status_reads() > 0) ++sampled;
        };
        EXPECT_EQ(iic_read_byte(c.ack), c.value);
        port.on_bus_change = nullptr;
        port.slave_holds_sda = nullptr;
        const auto writes = port.data_writes();
        ASSERT_EQ(writes.size(), 21u);
        EXPECT_EQ(writes[17], c.ninth_sda_write) << "ACK pulls SDA, NACK leaves it";
        EXPECT_EQ(writes.back(), 0x01) << "SCL held, SDA released";
        iic_stop();
    }
}

// Port accesses per operation: data writes, control writes, delays, status reads.
TEST_F(BusTest, AccessCountsFollowThePortDelay)
{
    struct Count { const char *name; int data_writes; int control_writes; int delays; int status_reads; };
    const Count counts[] = {{"start", 4, 0, 6, 1}, {"send", 27, 1, 28, 10},
                            {"read", 21, 0, 22, 17}, {"stop", 3, 0, 4, 1}};
    for (const int delay : {0, 3}) {
        set_port_delay(delay);
        for (const Count &c : counts) {
            port.take();
            const std::string name = c.name;
            if (name == "start") iic_start();
            if (name == "send") iic_send_byte(0x70);
            if (name == "read") iic_read_byte(0);
            if (name == "stop") iic_stop();
            int data_writes = 0, control_writes = 0, data_reads = 0, status_reads = 0;
            for (const Access &a : port.accesses) {
                data_writes += a.kind == Access::Write && a.address == kData;
                control_writes += a.kind == Access::Write && a.address == kControl;
                data_reads += a.kind == Access::Read && a.address == kData;
                status_reads += a.kind == Access::Read && a.address == kStatus;
            }
            EXPECT_EQ(data_writes, c.data_writes) << c.name << " delay " << delay;
            EXPECT_EQ(control_writes, c.control_writes) << c.name;
            EXPECT_EQ(data_reads, c.delays * delay) << c.name << " delay " << delay;
            EXPECT_EQ(status_reads, c.status_reads) << c.name;
        }
    }
}

TEST_F(BusTest, StretchedClockIsWaitedForWithoutExtraDelay)
{
    iic_start();
    port.take();
    iic_send_byte(0x70);
    const auto normal = port.take();
    iic_start();
    port.take();
    port.scl_low_for_reads = 5;
    iic_send_byte(0x70);
    const auto stretched = port.take();
    EXPECT_EQ(stretched.size(), normal.size() + 5);
    EXPECT_EQ(port.scl_low_for_reads, 0);
    // The five extra reads come right after the first release of SCL, with
    // SDA pulled for the first bit; the sixth finds SCL up.
    std::vector<Access> wait(5, rd(kStatus, 0x4F));
    wait.push_back(rd(kStatus, 0x47));
    EXPECT_EQ(std::vector<Access>(stretched.begin() + 3, stretched.begin() + 9), wait);
}

TEST_F(BusTest, AClockThatNeverComesUpEndsTheOperationWithZero)
{
    constexpr int kSclWaitLimit = 100'000;
    iic_start();
    port.scl_stuck_low = true;
    for (const char *operation : {"send", "read", "start", "stop"}) {
        port.take();
        const std::string name = operation;
        int result = -1;
        if (name == "send") result = iic_send_byte(0xFF);
        if (name == "read") result = iic_read_byte(0);
        if (name == "start") result = iic_start();
        if (name == "stop") result = iic_stop();
        EXPECT_EQ(result, 0) << name;
        EXPECT_EQ(port.status_reads(), kSclWaitLimit) << name;
        const Access last = port.accesses.back();
        EXPECT_EQ(last.address, kStatus) << name << ": nothing after giving up";
    }
}

}  // namespace
}  // namespace lptbus::test
