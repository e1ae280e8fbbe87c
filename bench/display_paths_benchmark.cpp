// Port accesses, I2C transactions and bus time of display work, the classic
// functions against the streamed driver, on a 16x2 or 20x4 display at 1 us
// per access, after initialisation, at port delay 0 and at the delays that
// meet fast mode (1) and standard mode (4) there. The counters are exact:
// they do not depend on the machine running the bench.
//   display_paths_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "lptbus.h"
#include "sim/bench.h"

namespace {

constexpr int kSetDdramAddress = 0x80;
constexpr int kRowAddresses[] = {0x00, 0x40, 0x14, 0x54};  // rows 2 and 3 of a 20x4 continue 0 and 1
const std::string kRowText = "0123456789ABCDEFGHIJ";
const lptbus::sim::Geometry kSmall{16, 2};
const lptbus::sim::Geometry kLarge{20, 4};

struct Work {
    std::function<void()> prepare;
    std::function<void()> run;
};

void measure(benchmark::State& state, const Work& work, lptbus::sim::Geometry geometry = kSmall)
{
    lptbus::sim::BenchConfig config;
    config.geometry = geometry;
    const int delay = static_cast<int>(state.range(0));
    std::uint64_t accesses = 0;
    std::uint64_t transactions = 0;
    std::uint64_t bus_ns = 0;
    for (auto _ : state) {
        lptbus::sim::Bench bench(config);
        bench.install();
        init_iic(0);
        set_port_delay(delay);
        work.prepare();
        const std::uint64_t a0 = bench.accesses();
        const std::uint64_t t0 = bench.bus().counts().transactions;
        const std::uint64_t n0 = bench.now_ns();
        work.run();
        accesses = bench.accesses() - a0;
        transactions = bench.bus().counts().transactions - t0;
        bus_ns = bench.now_ns() - n0;
        if (bench.display().violation_count() != 0) state.SkipWithError("the display recorded a violation");
    }
    state.counters["accesses"] = static_cast<double>(accesses);
    state.counters["transactions"] = static_cast<double>(transactions);
    state.counters["bus_us"] = static_cast<double>(bus_ns) / 1000.0;
}

lptbus_lcd streamed_display;

void set_up_streamed(lptbus::sim::Geometry geometry)
{
    lptbus_lcd_pins pins;
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    lptbus_lcd_setup(&streamed_display, 0x38, &pins, geometry.columns, geometry.rows);
    lptbus_lcd_init(&streamed_display);
}

// The classic way: the row's address, then one character at a time.
void classic_row(int row, int columns)
{
    lcd_instr(kSetDdramAddress + kRowAddresses[row]);
    for (int column = 0; column < columns; ++column) lcd_wchar(kRowText[static_cast<std::size_t>(column)]);
}

void classic_screen(lptbus::sim::Geometry geometry)
{
    for (int row = 0; row < geometry.rows; ++row) classic_row(row, geometry.columns);
}

void streamed_screen(lptbus::sim::Geometry geometry)
{
    const std::string text = kRowText.substr(0, static_cast<std::size_t>(geometry.columns));
    for (int row = 0; row < geometry.rows; ++row) lptbus_lcd_print_at(&streamed_display, row, 0, text.c_str());
}

void BM_ClassicCharacter(benchmark::State& state) { measure(state, {lcd_init, [] { lcd_wchar('A'); }}); }
void BM_StreamedCharacter(benchmark::State& state)
{
    measure(state, {[] { set_up_streamed(kSmall); }, [] { lptbus_lcd_print(&streamed_display, "A"); }});
}
void BM_ClassicRow(benchmark::State& state) { measure(state, {lcd_init, [] { classic_row(0, kSmall.columns); }}); }
void BM_StreamedRow(benchmark::State& state)
{
    measure(state, {[] { set_up_streamed(kSmall); }, [] {
                        const std::string text = kRowText.substr(0, static_cast<std::size_t>(kSmall.columns));
                        lptbus_lcd_print_at(&streamed_display, 0, 0, text.c_str());
                    }});
}
void BM_ClassicScreen(benchmark::State& state) { measure(state, {lcd_init, [] { classic_screen(kSmall); }}); }
void BM_StreamedScreen(benchmark::State& state)
{
    measure(state, {[] { set_up_streamed(kSmall); }, [] { streamed_screen(kSmall); }});
}
void BM_ClassicScreen20x4(benchmark::State& state)
{
    measure(state, {lcd_init, [] { classic_screen(kLarge); }}, kLarge);
}
void BM_StreamedScreen20x4(benchmark::State& state)
{
    measure(state, {[] { set_up_streamed(kLarge); }, [] { streamed_screen(kLarge); }}, kLarge);
}

// Port delay 0, then the smallest delays that meet fast and standard mode at
// 1 us per access.
void at_each_delay(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(0)->Arg(1)->Arg(4)->Iterations(1);
}

BENCHMARK(BM_ClassicCharacter)->Apply(at_each_delay);
BENCHMARK(BM_StreamedCharacter)->Apply(at_each_delay);
BENCHMARK(BM_ClassicRow)->Apply(at_each_delay);
BENCHMARK(BM_StreamedRow)->Apply(at_each_delay);
BENCHMARK(BM_ClassicScreen)->Apply(at_each_delay);
BENCHMARK(BM_StreamedScreen)->Apply(at_each_delay);
BENCHMARK(BM_ClassicScreen20x4)->Apply(at_each_delay);
BENCHMARK(BM_StreamedScreen20x4)->Apply(at_each_delay);

}  // namespace

BENCHMARK_MAIN();
