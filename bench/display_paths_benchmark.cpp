// Port accesses, I2C transactions and bus time of display work, the classic
// functions against the streamed driver, on a 16x2 display at port delay 0
// and 1 us per access, after initialisation. The counters are exact: they do
// not depend on the machine running the bench.
//   display_paths_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "lptbus.h"
#include "sim/bench.h"

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 2;
constexpr int kSecondRowAddress = 0x40;
constexpr int kSetDdramAddress = 0x80;
const std::string kRowText = "0123456789ABCDEF";

struct Work {
    std::function<void()> prepare;
    std::function<void()> run;
};

void measure(benchmark::State& state, const Work& work)
{
    std::uint64_t accesses = 0;
    std::uint64_t transactions = 0;
    std::uint64_t bus_ns = 0;
    for (auto _ : state) {
        lptbus::sim::Bench bench;
        bench.install();
        init_iic(0);
        set_port_delay(0);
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

void set_up_streamed()
{
    lptbus_lcd_pins pins;
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    lptbus_lcd_setup(&streamed_display, 0x38, &pins, kColumns, kRows);
    lptbus_lcd_init(&streamed_display);
}

void classic_row(int address, const std::string& text)
{
    lcd_instr(kSetDdramAddress + address);
    lcd_write_str(text.c_str());
}

void BM_ClassicCharacter(benchmark::State& state) { measure(state, {lcd_init, [] { lcd_wchar('A'); }}); }
void BM_StreamedCharacter(benchmark::State& state)
{
    measure(state, {set_up_streamed, [] { lptbus_lcd_print(&streamed_display, "A"); }});
}
void BM_ClassicRow(benchmark::State& state) { measure(state, {lcd_init, [] { classic_row(0, kRowText); }}); }
void BM_StreamedRow(benchmark::State& state)
{
    measure(state, {set_up_streamed, [] { lptbus_lcd_print_at(&streamed_display, 0, 0, kRowText.c_str()); }});
}
void BM_ClassicScreen(benchmark::State& state)
{
    measure(state, {lcd_init, [] {
                        classic_row(0, kRowText);
                        classic_row(kSecondRowAddress, kRowText);
                    }});
}
void BM_StreamedScreen(benchmark::State& state)
{
    measure(state, {set_up_streamed, [] {
                        lptbus_lcd_print_at(&streamed_display, 0, 0, kRowText.c_str());
                        lptbus_lcd_print_at(&streamed_display, 1, 0, kRowText.c_str());
                    }});
}

BENCHMARK(BM_ClassicCharacter)->Iterations(1);
BENCHMARK(BM_StreamedCharacter)->Iterations(1);
BENCHMARK(BM_ClassicRow)->Iterations(1);
BENCHMARK(BM_StreamedRow)->Iterations(1);
BENCHMARK(BM_ClassicScreen)->Iterations(1);
BENCHMARK(BM_StreamedScreen)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
