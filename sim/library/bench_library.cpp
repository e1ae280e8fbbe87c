// The C interface of include/lptbus_bench.h over BenchRun.
#include "lptbus_bench.h"

#include <cstring>
#include <new>
#include <string>

#include "sim/library/bench_run.h"

using lptbus::sim::library::BenchRun;

struct lptbus_bench {
    explicit lptbus_bench(const lptbus::sim::BenchOptions& options) : run(options) {}
    BenchRun run;
};

namespace {

thread_local std::string last_error;

size_t copy_out(const std::string& whole, char* text, size_t size)
{
    if (text != nullptr && size != 0) {
        const size_t n = whole.size() < size ? whole.size() : size - 1;
        std::memcpy(text, whole.data(), n);
        text[n] = '\0';
    }
    return whole.size();
}

}  // namespace

extern "C" {

LPTBUS_BENCH_API int lptbus_bench_create(const char* options, lptbus_bench** bench)
{
    if (bench == nullptr) {
        last_error = "lptbus_bench_create: no place for the bench (NULL)";
        return LPTBUS_ERROR_ARGUMENT;
    }
    *bench = nullptr;
    const lptbus::sim::BenchOptions parsed = lptbus::sim::parse_bench_options(options == nullptr ? "" : options);
    if (!parsed.error.empty()) {
        last_error = parsed.error;
        return LPTBUS_ERROR_ARGUMENT;
    }
    try {
        *bench = new lptbus_bench(parsed);
    } catch (const std::invalid_argument& e) {
        // Devices that cannot share the bench, a setting a model does not take.
        last_error = e.what();
        return LPTBUS_ERROR_ARGUMENT;
    } catch (const std::bad_alloc&) {
        last_error = "out of memory";
        return LPTBUS_ERROR_SYSTEM;
    }
    if (!parsed.outputs.trace.empty() && !(*bench)->run.start_vcd(parsed.outputs.trace)) {
        last_error = "cannot write the trace " + parsed.outputs.trace;
        delete *bench;
        *bench = nullptr;
        return LPTBUS_ERROR_SYSTEM;
    }
    last_error.clear();
    return LPTBUS_OK;
}

LPTBUS_BENCH_API void lptbus_bench_destroy(lptbus_bench* bench)
{
    delete bench;
}

LPTBUS_BENCH_API const char* lptbus_bench_error(void)
{
    return last_error.c_str();
}

LPTBUS_BENCH_API int lptbus_bench_install(lptbus_bench* bench)
{
    if (bench == nullptr) return LPTBUS_ERROR_ARGUMENT;
    bench->run.bench().install();
    return LPTBUS_OK;
}

LPTBUS_BENCH_API void lptbus_bench_uninstall(lptbus_bench* bench)
{
    if (bench != nullptr) bench->run.bench().uninstall();
}

LPTBUS_BENCH_API size_t lptbus_bench_picture(const lptbus_bench* bench, char* text, size_t size)
{
    return bench == nullptr ? copy_out({}, text, size) : copy_out(bench->run.bench().picture(), text, size);
}

LPTBUS_BENCH_API size_t lptbus_bench_svg(const lptbus_bench* bench, char* text, size_t size)
{
    return bench == nullptr ? copy_out({}, text, size) : copy_out(bench->run.svg(), text, size);
}

LPTBUS_BENCH_API size_t lptbus_bench_transactions(const lptbus_bench* bench, char* text, size_t size)
{
    return bench == nullptr ? copy_out({}, text, size) : copy_out(bench->run.bench().bus().text(), text, size);
}

LPTBUS_BENCH_API size_t lptbus_bench_timing(const lptbus_bench* bench, char* text, size_t size)
{
    return bench == nullptr ? copy_out({}, text, size) : copy_out(bench->run.timing(), text, size);
}

LPTBUS_BENCH_API size_t lptbus_bench_console(const lptbus_bench* bench, char* text, size_t size)
{
    return bench == nullptr ? copy_out({}, text, size) : copy_out(bench->run.bench().console(), text, size);
}

LPTBUS_BENCH_API size_t lptbus_bench_report(const lptbus_bench* bench, int format, char* text, size_t size)
{
    if (bench == nullptr) return copy_out({}, text, size);
    return copy_out(format == LPTBUS_BENCH_JSON ? bench->run.report_json() : bench->run.report_text(), text, size);
}

LPTBUS_BENCH_API unsigned long long lptbus_bench_time_ns(const lptbus_bench* bench)
{
    return bench == nullptr ? 0 : bench->run.bench().now_ns();
}

LPTBUS_BENCH_API unsigned long long lptbus_bench_accesses(const lptbus_bench* bench)
{
    return bench == nullptr ? 0 : bench->run.bench().accesses();
}

LPTBUS_BENCH_API unsigned long long lptbus_bench_transaction_count(const lptbus_bench* bench)
{
    return bench == nullptr ? 0 : bench->run.bench().bus().counts().transactions;
}

LPTBUS_BENCH_API unsigned long long lptbus_bench_busy_timeouts(const lptbus_bench* bench)
{
    return bench == nullptr ? 0 : bench->run.busy_timeouts();
}

LPTBUS_BENCH_API int lptbus_bench_start_vcd(lptbus_bench* bench, const char* path)
{
    if (bench == nullptr || path == nullptr || path[0] == '\0') return LPTBUS_ERROR_ARGUMENT;
    return bench->run.start_vcd(path) ? LPTBUS_OK : LPTBUS_ERROR_SYSTEM;
}

LPTBUS_BENCH_API void lptbus_bench_stop_vcd(lptbus_bench* bench)
{
    if (bench != nullptr) bench->run.stop_vcd();
}

}  // extern "C"
