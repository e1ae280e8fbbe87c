// What tracing costs the bench: the same display scenario untraced, with a
// VCD of every signal, and with the VCD and the timing monitor together.
// The VCD goes to a stream that throws its bytes away, so the figure is the
// bench's own work plus the tracing, not the disk.
#include "sim/bench.h"
#include "sim/trace/timing_monitor.h"
#include "sim/trace/vcd_capture.h"

#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

namespace {

using lptbus::sim::Bench;
using lptbus::sim::BenchConfig;
using lptbus::sim::trace::TimingMonitor;
using lptbus::sim::trace::VcdCapture;

class DiscardBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

enum class Tracing { None, Vcd, VcdAndTiming };

constexpr const char* kRows[] = {"0123456789ABCDEF", "FEDCBA9876543210"};
constexpr int kSecondRow = 0xC0;  // DDRAM address instruction for row 1

void display_scenario()
{
    lcd_init();
    lcd_write_str(kRows[0]);
    lcd_instr(kSecondRow);
    lcd_write_str(kRows[1]);
}

void BM_DisplayScenario(benchmark::State& state, Tracing tracing)
{
    BenchConfig config;
    config.bus_monitor = false;
    std::uint64_t accesses = 0;
    for (auto _ : state) {
        Bench bench(config);
        bench.install();
        init_iic(0);
        DiscardBuffer discard;
        std::ostream sink(&discard);
        TimingMonitor monitor;
        if (tracing == Tracing::None) {
            display_scenario();
        } else {
            VcdCapture capture(bench, sink);
            const bool timed = tracing == Tracing::VcdAndTiming;
            if (timed) {
                bench.add_listener(&monitor);
            }
            display_scenario();
            if (timed) {
                bench.remove_listener(&monitor);
            }
        }
        accesses += bench.accesses();
    }
    state.counters["accesses/s"] =
        benchmark::Counter(static_cast<double>(accesses), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_DisplayScenario, untraced, Tracing::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DisplayScenario, vcd, Tracing::Vcd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DisplayScenario, vcd_and_timing, Tracing::VcdAndTiming)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
