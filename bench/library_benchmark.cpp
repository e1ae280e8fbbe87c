// The library's own cost per port access, with platform services that do
// nothing: what is left is the library's work between two accesses. The
// status byte reads SCL and SDA high, so no clock is stretched and no byte is
// acknowledged; the SELECT loop-back follows SELECT IN, so the probe passes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "lptbus.h"
#include "port/registers.h"

namespace {

using namespace lptbus::port;

constexpr int kStatusIdle = 0x07;  // the reserved bits read 1; SCL and SDA high
constexpr int kRegisterMask = 0x03;  // the standard ports' bases are multiples of 4

struct NoOpPort {
    std::uint64_t accesses = 0;
    int control = 0;
};

int read(void *context, int address)
{
    auto &port = *static_cast<NoOpPort *>(context);
    ++port.accesses;
    const bool loopback = (address & kRegisterMask) == kStatusOffset &&
                          (port.control & kControlSelectIn) != 0;
    return loopback ? kStatusIdle | kStatusLoopback : kStatusIdle;
}

void write(void *context, int address, int value)
{
    auto &port = *static_cast<NoOpPort *>(context);
    ++port.accesses;
    if ((address & kRegisterMask) == kControlOffset) port.control = value;
}

void sleep(void *, int) {}
void console(void *, const char *) {}

template <typename Workload>
void per_access(benchmark::State &state, Workload workload)
{
    NoOpPort port;
    const lptbus_platform services = {&port, read, write, sleep, console};
    lptbus_set_platform(&services);
    init_iic(1);
    port.accesses = 0;
    for (auto _ : state) workload();
    state.counters["accesses"] = benchmark::Counter(static_cast<double>(port.accesses),
                                                    benchmark::Counter::kIsRate);
    state.counters["per access"] = benchmark::Counter(
        static_cast<double>(port.accesses), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lptbus_set_platform(nullptr);
}

void BM_TwoByteTransaction(benchmark::State &state)
{
    per_access(state, [] {
        iic_start();
        iic_send_byte(0x70);
        iic_send_byte(0x55);
        iic_stop();
    });
}

void BM_DisplayCharacter(benchmark::State &state)
{
    per_access(state, [] { lcd_wchar('A'); });
}

BENCHMARK(BM_TwoByteTransaction);
BENCHMARK(BM_DisplayCharacter);

}  // namespace

BENCHMARK_MAIN();
