// How fast the virtual bench runs the library: simulated port accesses per
// second of host time for a display-heavy session (initialisation, a full
// 16x2 screen and reading it back). Real hardware manages about a million.
// The same session runs with one expander on the bus, with the bus monitor
// recording, and with 2, 4 and all 8 expanders fitted (all but the
// display's never addressed).
#include <benchmark/benchmark.h>

#include "lptbus.h"
#include "sim/bench.h"

namespace {


void display_session()
{
    init_iic(0);
    lcd_init();
    lcd_instr(0x80);
    lcd_write_str("0123456789ABCDEF");
    lcd_instr(0xC0);
    lcd_write_str("Virtual bench 16");
    char text[32];
    lcd_read_str(16, 0x00, text);
    lcd_read_str(16, 0x40, text);
    benchmark::DoNotOptimize(text);
}

void run(benchmark::State& state, const lptbus::sim::BenchConfig& config)
{
    std::uint64_t accesses = 0;
    for (auto _ : state) {
        lptbus::sim::Bench bench(config);
        bench.install();
        display_session();
        accesses += bench.accesses();
    }
    state.counters["accesses/s"] =
        benchmark::Counter(static_cast<double>(accesses), benchmark::Counter::kIsRate);
    state.counters["accesses/session"] = benchmark::Counter(
        static_cast<double>(accesses) / static_cast<double>(state.iterations()));
}

lptbus::sim::BenchConfig quiet_bench()
{
    lptbus::sim::BenchConfig config;
    config.bus_monitor = false;
    return config;
}

void BM_DisplaySession(benchmark::State& state) { run(state, quiet_bench()); }

void BM_DisplaySessionWithBusMonitor(benchmark::State& state) { run(state, lptbus::sim::BenchConfig{}); }

void BM_DisplaySessionExpanders(benchmark::State& state)
{
    lptbus::sim::BenchConfig config = quiet_bench();
    config.expanders = static_cast<std::uint8_t>((1u << state.range(0)) - 1);  // 0x38 upwards
    run(state, config);
}

BENCHMARK(BM_DisplaySession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplaySessionWithBusMonitor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplaySessionExpanders)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
