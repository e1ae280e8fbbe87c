// Two ports driven at once, each a bus of its own: the kernel's port through
// ppdev (the fake kernel, with a bench behind it) in one thread, a bench of
// the host's in another. Neither bus sees the other's bytes, and the ppdev
// bus is given back whole when it is closed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench_behind.h"
#include "fake_kernel.h"
#include "lptbus.h"

namespace lptbus::test {
namespace {

constexpr int kLpt1 = 0x378;
constexpr int kWrites = 100;
constexpr int kExpander = 0x38;

std::vector<std::uint8_t> counting(int from)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < kWrites; ++n) bytes.push_back(static_cast<std::uint8_t>(from + n));
    return bytes;
}

TEST(TwoPorts, TheKernelsPortAndABenchAreDrivenAtOnceFromTwoThreads)
{
    sim::Bench behind_kernel;
    behind_kernel.bus().capture_all(true);
    FakeKernel kernel;
    kernel.add_parport(0, kLpt1);
    put_bench_behind(kernel, behind_kernel);
    const int control = behind_kernel.peek(kLpt1 + 2);
    lptbus_bus ppdev = LPTBUS_DEFAULT_BUS;
    ASSERT_EQ(lptbus_bus_open_ppdev(kLpt1, nullptr, &ppdev), LPTBUS_OK) << lptbus_bus_open_error();
    char name[64] = {};
    EXPECT_EQ(lptbus_bus_port_name(ppdev, name, sizeof name), LPTBUS_OK);
    EXPECT_STREQ(name, "/dev/parport0 at 0x378");
    kernel.take();

    sim::Bench own;
    own.bus().capture_all(true);
    lptbus_bus bench_bus = LPTBUS_DEFAULT_BUS;
    ASSERT_EQ(lptbus_bus_open_platform(&own.platform(), sim::Bench::clock_ns, &own, 0, &bench_bus), LPTBUS_OK);

    std::atomic<int> failures = 0;
    auto writer = [&failures](lptbus_bus bus, int from) {
        for (int n = 0; n < kWrites; ++n) {
            if (lptbus_bus_expander_write(bus, kExpander, from + n) != LPTBUS_OK) ++failures;
        }
    };
    std::thread through_kernel(writer, ppdev, 0x00);
    std::thread on_bench(writer, bench_bus, 0x80);
    through_kernel.join();
    on_bench.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(behind_kernel.bus().data_written(0x70), counting(0x00));
    EXPECT_EQ(own.bus().data_written(0x70), counting(0x80));
    // Every access of the ppdev bus was an ioctl on its device.
    const std::vector<std::string> calls = kernel.take();
    ASSERT_FALSE(calls.empty());
    for (const std::string &call : calls) EXPECT_TRUE(call.starts_with("PP")) << call;

    // The close writes back the control byte the open found, and gives the
    // device back.
    EXPECT_EQ(lptbus_bus_close(ppdev), LPTBUS_OK);
    char written[32];
    std::snprintf(written, sizeof written, "PPWCONTROL %02X", control);
    EXPECT_EQ(kernel.take(), (std::vector<std::string>{written, "PPRELEASE", "close"}));
    EXPECT_EQ(kernel.open_devices(), 0);
    EXPECT_EQ(lptbus_bus_close(bench_bus), LPTBUS_OK);
}

}  // namespace
}  // namespace lptbus::test
