// The C++ interface's objects on buses of their own: a Port owns its bus, the
// Bus and Display made on it carry its handle, and two Ports are driven from
// two threads at once.
#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lptbus.hpp"
#include "lptbus_bench.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Builds a virtual bench from the tool's option string and hands it back by move. A failed create
// is reported together with the library's last error text.
lptbus::VirtualBench bench_of(const char *options)
{
    auto bench = lptbus::VirtualBench::create(options);
    EXPECT_TRUE(bench) << lptbus::VirtualBench::last_error();
    return std::move(*bench);
}

TEST(CppBuses, APortOnABenchIsABusOfItsOwn)
{
    // Sub-addresses 0 and 2 put expanders at 0x38 and 0x3A, which is the list the scan below must
    // return.
    auto bench = bench_of("--expanders 0,2");
    auto port = bench.open_port();
    ASSERT_TRUE(port) << lptbus::Port::open_error();
    EXPECT_EQ(port->address(), 0x378);
    // A port opened on a bench gets a handle of its own rather than the default bus.
    EXPECT_NE(port->handle(), LPTBUS_DEFAULT_BUS);
    const lptbus::Bus bus(*port);
    EXPECT_THAT(bus.scan().value(), ElementsAre(0x38, 0x3A));
    EXPECT_TRUE(bus.write_pins(0x3A, 0x5A));
    EXPECT_EQ(bus.read_pins(0x3A).value(), 0x5A);
    // No expander sits at 0x3B, so its address byte goes unacknowledged. The error comes back
    // through the status of the empty result.
    EXPECT_EQ(bus.read_pins(0x3B).status().error(), lptbus::Error::nack_address);
    EXPECT_EQ(bus.recover().state, lptbus::BusState::free);
    // Opening ports on a bench never opens the default bus.
    EXPECT_EQ(lptbus_bus_port(LPTBUS_DEFAULT_BUS), LPTBUS_ERROR_NOT_OPEN) << "the default bus is not opened";
}

TEST(CppBuses, SettingsArePerPort)
{
    auto first_bench = bench_of("");
    auto second_bench = bench_of("");
    auto first = first_bench.open_port();
    auto second = second_bench.open_port();
    ASSERT_TRUE(first && second);
    // Only the first port's setting changes. The second port and the default bus's setting stay at
    // 1.
    first->set_clock_stretching(false);
    EXPECT_FALSE(first->clock_stretching());
    EXPECT_TRUE(second->clock_stretching());
    EXPECT_EQ(lptbus_get_clock_stretching(), 1);
}

TEST(CppBuses, ABusWhosePortIsGoneAnswersNotOpen)
{
    auto bench = bench_of("");
    // These are declared outside the block so that they outlive the port that made them.
    std::optional<lptbus::Bus> bus;
    std::optional<lptbus::Display> display;
    {
        auto port = bench.open_port();
        ASSERT_TRUE(port);
        bus.emplace(*port);
        auto made = lptbus::Display::setup(*port, 0x38, lptbus::Wiring::classic);
        ASSERT_TRUE(made);
        display.emplace(*made);
        EXPECT_TRUE(bus->answers(0x38));
    }
    // The access count is taken once the port is gone. If it is unchanged after the two calls,
    // neither call reached the bench's port.
    const unsigned long long accesses = bench.accesses();
    EXPECT_EQ(bus->write(0x38, std::array<std::uint8_t, 1>{0x00}).error(), lptbus::Error::not_open);
    EXPECT_EQ(display->clear().error(), lptbus::Error::not_open);
    EXPECT_EQ(bench.accesses(), accesses);
}

TEST(CppBuses, AMovedPortClosesItsBusOnce)
{
    auto bench = bench_of("");
    auto port = bench.open_port();
    ASSERT_TRUE(port);
    const lptbus_bus handle = port->handle();
    lptbus::Port owner = std::move(*port);
    // A moved-from Port reports address 0, and its handle now belongs to owner.
    EXPECT_EQ(port->address(), 0);
    EXPECT_EQ(owner.handle(), handle);
    // Assigning an empty Port closes the handle owner held, so the handle names nothing
    // afterwards.
    owner = lptbus::Port();
    EXPECT_EQ(lptbus_bus_port(handle), LPTBUS_ERROR_NOT_OPEN);
}

TEST(CppBuses, TwoPortsFromTwoThreadsAtOnce)
{
    auto left_bench = bench_of("--lcd 0x27:backpack --geometry 20x4");
    auto right_bench = bench_of("--expanders 0,1");
    auto left = left_bench.open_port();
    auto right = right_bench.open_port();
    ASSERT_TRUE(left && right);

    // Each thread touches only its own port and bench.
    std::thread display_thread([&] {
        auto display = lptbus::Display::setup(*left, 0x27, lptbus::Wiring::backpack, 20, 4);
        ASSERT_TRUE(display);
        ASSERT_TRUE(display->init());
        for (int n = 0; n < 50; ++n) {
            // n % 4 picks the row, so the last prints are n=48 on row 0, 49 on row 1, 46 on row 2
            // and 47 on row 3.
            ASSERT_TRUE(display->print_at(n % 4, 0, "line " + std::to_string(n)));
        }
        EXPECT_EQ(display->read(3, 0, 7).value(), "line 47");
    });
    std::thread expander_thread([&] {
        const lptbus::Bus bus(*right);
        // The last byte written is 199, and 200 writes make 200 transactions.
        for (int n = 0; n < 200; ++n) ASSERT_TRUE(bus.write_pins(0x39, static_cast<std::uint8_t>(n)));
    });
    display_thread.join();
    expander_thread.join();
    EXPECT_THAT(left_bench.picture(), StartsWith("+--------------------+\n|line 48             |\n|line 49             |\n"));
    EXPECT_EQ(right_bench.pins(0x39).value(), 199);
    EXPECT_EQ(right_bench.transaction_count(), 200u);
}

}  // namespace
