// Raw register access on the open port: delays, strobe, whole-byte transfers.
#include <gtest/gtest.h>

#include "fake_port.h"
#include "port/port_state.h"

namespace lptbus::test {
namespace {

constexpr int kData = 0x378;
constexpr int kStatus = 0x379;
constexpr int kControl = 0x37A;

using PortTest = OpenPortTest;

TEST_F(PortTest, WaitPortMakesOneDataReadPerCount)
{
    struct Case { int delay; int reads; };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{-4, 0}}) {
        set_port_delay(c.delay);
        EXPECT_EQ(wait_port(), 0);
        const auto accesses = port.take();
        EXPECT_EQ(accesses, std::vector<Access>(static_cast<std::size_t>(c.reads), rd(kData, 0)))
            << "delay " << c.delay;
    }
    EXPECT_EQ(port::port_delay, -4) << "the count is stored as given";
}

TEST_F(PortTest, SetStrobeAddsTwoToItsArgument)
{
    struct Case { int argument; int written; };
    for (const Case c : {Case{0, 0x02}, Case{1, 0x03}, Case{2, 0x04}, Case{254, 0x00},
                         Case{0x7FFFFFFF, 0x01}}) {
        EXPECT_EQ(set_strobe(c.argument), c.argument);
        EXPECT_EQ(port.take(), std::vector<Access>{wr(kControl, c.written)}) << c.argument;
    }
}

TEST_F(PortTest, EnableAndDisableWriteTheirControlBytes)
{
    EXPECT_EQ(io_enable(), 1);
    EXPECT_EQ(io_disable(), 1);
    EXPECT_EQ(port.take(), (std::vector<Access>{wr(kControl, 0x06), wr(kControl, 0x02)}));
}

TEST_F(PortTest, ByteOutSetsControlThenDataAndLeavesTheCopyAlone)
{
    sda_low();
    port.take();
    byte_out(0x1A5);
    EXPECT_EQ(port.take(), (std::vector<Access>{wr(kControl, 0x07), wr(kData, 0xA5)}));
    EXPECT_EQ(port::port_data, 0x02);
}

TEST_F(PortTest, ByteInReadsTheDataLinesInsideAnAutofeedPulse)
{
    port.data_input = 0xC3;
    EXPECT_EQ(byte_in(12345), 0xC3);
    EXPECT_EQ(port.take(), (std::vector<Access>{wr(kControl, 0x24), wr(kControl, 0x26),
                                                rd(kData, 0xC3), wr(kControl, 0x24),
                                                wr(kControl, 0x02)}));

    set_port_delay(1);
    EXPECT_EQ(byte_in(0), 0xC3);
    EXPECT_EQ(port.take(),
              (std::vector<Access>{wr(kControl, 0x24), rd(kData, 0xC3), wr(kControl, 0x26),
                                   rd(kData, 0xC3), rd(kData, 0xC3), rd(kData, 0xC3),
                                   wr(kControl, 0x24), rd(kData, 0xC3), wr(kControl, 0x02)}));
}

TEST_F(PortTest, GetStatusReturnsTheWholeByteWhateverItsArgument)
{
    port.scripted_status = {0x00, 0xFF, 0x97};
    EXPECT_EQ(get_status(0), 0x00);
    EXPECT_EQ(get_status(-1), 0xFF);
    EXPECT_EQ(get_status(99), 0x97);
    EXPECT_EQ(port.take(),
              (std::vector<Access>{rd(kStatus, 0x00), rd(kStatus, 0xFF), rd(kStatus, 0x97)}));
}

TEST(RawAccess, InpAndOutReachAnyAddressByItsLow16BitsWithoutAnOpenPort)
{
    FakePort port;
    out32(0x1037A, 0x1C5);
    EXPECT_EQ(inp32(0x1037A), 0xC5);
    EXPECT_EQ(inp32(0x2F8), 0xFF);
    EXPECT_EQ(port.take(),
              (std::vector<Access>{wr(0x37A, 0xC5), rd(0x37A, 0xC5), rd(0x2F8, 0xFF)}));
}

// With no port open, nothing that addresses the adapter may reach I/O
// addresses 0..2, which belong to other hardware.
TEST(NoPortOpen, AdapterOperationsTouchNothingAndReturnZero)
{
    FakePort port;
    set_port_delay(2);
    port::port_data = 0x03;
    const std::vector<std::pair<const char *, int (*)()>> operations = {
        {"wait_port", [] { return wait_port(); }},
        {"set_strobe", [] { return set_strobe(5); }},
        {"get_status", [] { return get_status(0); }},
        {"io_enable", [] { return io_enable(); }},
        {"io_disable", [] { return io_disable(); }},
        {"byte_out", [] { byte_out(0x55); return 0; }},
        {"byte_in", [] { return byte_in(0); }},
        {"iic_ok", [] { return iic_ok(); }},
        {"deinit_iic", [] { return deinit_iic(); }},
        {"sda_high", [] { return sda_high(); }},
        {"sda_low", [] { return sda_low(); }},
        {"scl_high", [] { return scl_high(); }},
        {"scl_low", [] { return scl_low(); }},
        {"read_sda", [] { return read_sda(); }},
        {"read_scl", [] { return read_scl(); }},
        {"read_int", [] { return read_int(); }},
        {"iic_start", [] { return iic_start(); }},
        {"iic_stop", [] { return iic_stop(); }},
        {"iic_send_byte", [] { return iic_send_byte(0x70); }},
        {"iic_read_byte", [] { return iic_read_byte(1); }},
    };
    for (const auto &[name, operation] : operations) {
        EXPECT_EQ(operation(), 0) << name;
        EXPECT_TRUE(port.take().empty()) << name;
        EXPECT_EQ(port::port_data, 0x03) << name;
    }
}

// A host that plugs in its own services can read back what was there and put
// it back: the second service set reaches the port, the first one again after.
TEST(PlatformHook, GetHandsBackTheServicesInUse)
{
    FakePort port;
    lptbus_platform saved{};
    lptbus_get_platform(&saved);
    EXPECT_EQ(saved.context, &port);

    const lptbus_platform silent = {nullptr, [](void *, int) { return 0x5A; }, nullptr, nullptr, nullptr};
    lptbus_set_platform(&silent);
    EXPECT_EQ(inp32(0x379), 0x5A);
    lptbus_platform filled{};
    lptbus_get_platform(&filled);
    EXPECT_NE(filled.port_write, nullptr) << "a NULL member reads back as the built-in service";

    lptbus_set_platform(&saved);
    EXPECT_EQ(inp32(0x2F8), 0xFF);
    EXPECT_EQ(port.take(), (std::vector<Access>{rd(0x2F8, 0xFF)}));
    lptbus_get_platform(nullptr);
}

}  // namespace
}  // namespace lptbus::test
