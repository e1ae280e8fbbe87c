// Driving and sensing SCL and SDA one line at a time.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "port/port_state.h"

namespace lptbus::test {
namespace {

constexpr int kData = 0x378;

using LinesTest = OpenPortTest;

TEST_F(LinesTest, DriversWriteTheWholeCopyWithOneBitChanged)
{
    sda_low();
    scl_low();
    sda_high();
    scl_high();
    sda_low();
    sda_low();
    EXPECT_EQ(port.data_writes(), (std::vector<int>{0x02, 0x03, 0x01, 0x00, 0x02, 0x02}));
    EXPECT_EQ(port.accesses.size(), 6u) << "no reads at delay 0";
}

TEST_F(LinesTest, EachDriverWaitsOneDelayAfterItsWrite)
{
    set_port_delay(3);
    EXPECT_EQ(scl_low(), 0);
    EXPECT_EQ(port.take(), (std::vector<Access>{wr(kData, 0x01), rd(kData, 0x01),
                                                rd(kData, 0x01), rd(kData, 0x01)}));
}

TEST_F(LinesTest, ACopyWriteReplacesWhatByteOutLeft)
{
    byte_out(0xA5);
    port.take();
    scl_low();
    EXPECT_EQ(port.data_writes(), std::vector<int>{0x01});
}

TEST_F(LinesTest, SensorsDecodeTheirStatusBits)
{
    struct Case { int status; int sda; int scl; int interrupt; };
    const Case cases[] = {{0x00, 1, 1, 0}, {0xFF, 0, 0, 1}, {0x40, 0, 1, 0},
                          {0x08, 1, 0, 0}, {0x20, 1, 1, 1}, {0x97, 1, 1, 0}};
    for (const Case c : cases) {
        port.scripted_status = {c.status, c.status, c.status};
        EXPECT_EQ(read_sda(), c.sda) << std::hex << c.status;
        EXPECT_EQ(read_scl(), c.scl) << std::hex << c.status;
        EXPECT_EQ(read_int(), c.interrupt) << std::hex << c.status;
    }
    EXPECT_EQ(port.status_reads(), 18);
    EXPECT_EQ(port.accesses.size(), 18u) << "sensors only read";
    EXPECT_EQ(port::port_data, 0);
}

}  // namespace
}  // namespace lptbus::test
