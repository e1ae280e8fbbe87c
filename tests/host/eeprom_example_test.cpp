// The C example's two steps on the bench, the port services plugged in
// beforehand: a slave holds SDA low from power-on, and a 24C02 waits at 0x50.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lptbus.h"
#include "sim/bench.h"
#include "sim/devices/eeprom24c02.h"

extern "C" int find_adapter(void);
extern "C" int store_and_read_back(void);

namespace lptbus::sim {
namespace {

constexpr std::uint8_t kEeprom = 0x50;

BenchConfig stuck_bus_with_an_eeprom(unsigned held_for_clocks)
{
    BenchConfig config;
    config.devices = {{"eeprom24c02", kEeprom, ""}};
    config.faults.sda_held_for_clocks = held_for_clocks;
    return config;
}

TEST(CExampleOnTheBench, FreesTheBusThenStoresALineAndReadsItBackThroughTheWriteCycle)
{
    Bench bench(stuck_bus_with_an_eeprom(5));
    bench.install();
    set_port_delay(0);

    ::testing::internal::CaptureStdout();
    const int port = find_adapter();
    const int stored = store_and_read_back();
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(port, 0x378);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(out,
              "port 0x378: a slave held SDA low; free after 5 clock pulses and a STOP\n"
              "stored \"lptbus\" at 0x00 and read it back\n");
    const auto& eeprom = bench.device<Eeprom24c02>(kEeprom);
    EXPECT_EQ(eeprom.write_cycles(), 1u);
    EXPECT_EQ(eeprom.at(0x00), 'l');
    EXPECT_GT(bench.sleeps(), 0u) << "the read waited out the write cycle";
}

TEST(CExampleOnTheBench, GivesUpOnASdaHeldForGood)
{
    BenchConfig config = stuck_bus_with_an_eeprom(0);
    config.faults.sda_stuck_low = true;
    Bench bench(config);
    bench.install();
    set_port_delay(0);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(find_adapter(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "eeprom: SDA is held low for good (a short to ground?)\n");
}

}  // namespace
}  // namespace lptbus::sim
