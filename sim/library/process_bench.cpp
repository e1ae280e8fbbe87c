// The bench of a process started under `lptbus sim --`: liblptbus finds
// LPTBUS_BENCH in its environment and asks for it here, once. It lives until
// the process ends, and then leaves its report, SVG and trace behind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lptbus_bench.h"
#include "sim/library/bench_run.h"

namespace {

using lptbus::sim::library::BenchRun;
using Clock = std::chrono::steady_clock;

// Never freed: the program's own destructors may still reach the library
// after the report is written.
BenchRun* process_run = nullptr;

// The live picture for --watch: looked at every kWatchStride accesses, and
// rewritten at most every kWatchPeriod when it changed.
constexpr unsigned kWatchStride = 64;
constexpr auto kWatchPeriod = std::chrono::milliseconds(50);
unsigned watch_countdown = kWatchStride;
Clock::time_point watch_written{};
std::string watch_picture;

// Whole or not at all, for a reader that looks at any moment.
void write_file(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr) return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::remove(part.c_str());
        return;
    }
    std::remove(path.c_str());  // Windows renames onto no existing file
    std::rename(part.c_str(), path.c_str());
}

void write_watch_picture()
{
    std::string picture = process_run->bench().picture();
    if (picture == watch_picture) return;
    watch_picture = std::move(picture);
    write_file(process_run->outputs().watch_file, watch_picture);
}

void watch_tick()
{
    if (process_run->outputs().watch_file.empty() || --watch_countdown != 0) return;
    watch_countdown = kWatchStride;
    const auto now = Clock::now();
    if (now - watch_written < kWatchPeriod) return;
    watch_written = now;
    write_watch_picture();
}

int read_port(void*, int address)
{
    const int value = process_run->bench().port_read(address);
    watch_tick();
    return value;
}

void write_port(void*, int address, int value)
{
    process_run->bench().port_write(address, value);
    watch_tick();
}

void sleep_for(void*, int milliseconds)
{
    process_run->bench().sleep_ms(milliseconds);
    watch_tick();
}

// The program's console text still reaches its standard output, as without
// the bench; the bench counts it too.
void console_write(void*, const char* text)
{
    process_run->bench().console_write(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

unsigned long long bench_clock(void*)
{
    return process_run->bench().now_ns();
}

void leave_results()
{
    const auto& outputs = process_run->outputs();
    process_run->stop_vcd();
    if (!outputs.watch_file.empty()) write_watch_picture();
    if (!outputs.svg.empty()) write_file(outputs.svg, process_run->svg());
    const std::string report = outputs.json ? process_run->report_json() : process_run->report_text();
    if (outputs.report_file.empty()) {
        std::fflush(stdout);
        std::fputs(report.c_str(), stderr);
    } else {
        write_file(outputs.report_file, report);
    }
}

}  // namespace

extern "C" LPTBUS_BENCH_API int lptbus_bench_attach_process(const char* options, lptbus_platform* services,
                                                            unsigned long long (**now_ns)(void* context),
                                                            void** clock_context)
{
    if (services == nullptr || now_ns == nullptr || clock_context == nullptr) return LPTBUS_ERROR_ARGUMENT;
    if (process_run == nullptr) {
        lptbus_bench* probe = nullptr;
        // The same reading of the options as lptbus_bench_create, with its message.
        const int created = lptbus_bench_create(options, &probe);
        lptbus_bench_destroy(probe);
        if (created != LPTBUS_OK) return created;
        process_run = new BenchRun(lptbus::sim::parse_bench_options(options == nullptr ? "" : options));
        std::atexit(leave_results);
    }
    *services = lptbus_platform{nullptr, read_port, write_port, sleep_for, console_write};
    *now_ns = bench_clock;
    *clock_context = nullptr;
    return LPTBUS_OK;
}
