// The C interface of include/lptbus_bench.h over BenchRun.
#include "lptbus_bench.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sim/options/bench_option_table.h"
#include "sim/bus/bus_monitor.h"
#include "sim/devices/device_registry.h"
#include "sim/library/bench_making.h"

using lptbus::sim::library::BenchRun;
using lptbus::sim::library::set_last_error;

// The handle the C interface hands out: owned keeps the run alive and run refers to it. owned is
// declared first, so it is set before run binds to it.
struct lptbus_bench {
    explicit lptbus_bench(std::unique_ptr<BenchRun> made) : owned(std::move(made)), run(*owned) {}
    std::unique_ptr<BenchRun> owned;
    BenchRun& run;
};

namespace {

// Kept per thread, so lptbus_bench_error gives the reason from the calling thread's last call that
// set it; the pointer it returns lasts until that thread sets it again.
thread_local std::string last_error;

// Copies as much of whole as fits, with a closing NUL, and returns the whole length. Example:
// "hello" into 3 bytes stores "he" and returns 5, so a caller can retry with 6; a NULL text or
// size 0 only asks for the length.
size_t copy_out(const std::string& whole, char* text, size_t size)
{
    if (text != nullptr && size != 0) {
        const size_t n = whole.size() < size ? whole.size() : size - 1;
        std::memcpy(text, whole.data(), n);
        text[n] = '\0';
    }
    return whole.size();
}

using lptbus::sim::BusEvent;

constexpr int kHighestPinMask = 0xFF;

// BusEvent::Kind in the order of its enumerators, as the C interface numbers them.
constexpr std::array kEventKinds = {
    std::pair{BusEvent::Kind::Start, LPTBUS_BENCH_EVENT_START},
    std::pair{BusEvent::Kind::RepeatedStart, LPTBUS_BENCH_EVENT_REPEATED_START},
    std::pair{BusEvent::Kind::AddressWrite, LPTBUS_BENCH_EVENT_ADDRESS_WRITE},
    std::pair{BusEvent::Kind::AddressRead, LPTBUS_BENCH_EVENT_ADDRESS_READ},
    std::pair{BusEvent::Kind::DataWrite, LPTBUS_BENCH_EVENT_DATA_WRITE},
    std::pair{BusEvent::Kind::DataRead, LPTBUS_BENCH_EVENT_DATA_READ},
    std::pair{BusEvent::Kind::Ack, LPTBUS_BENCH_EVENT_ACK},
    std::pair{BusEvent::Kind::Nack, LPTBUS_BENCH_EVENT_NACK},
    std::pair{BusEvent::Kind::Stop, LPTBUS_BENCH_EVENT_STOP},
};

// Unknown kinds come out as -1.
int event_kind(BusEvent::Kind kind)
{
    for (const auto& [from, to] : kEventKinds) {
        if (from == kind) return to;
    }
    return -1;
}

constexpr int kHighestAddress = 0x7F;  // of a 7-bit address

// The expander at a 7-bit address, or nullptr; Bench is Bench or const Bench.
template <class Run>
auto* expander(Run& run, int address)
{
    // The pointer type follows run: const for a const run, so the lookup keeps const.
    decltype(&run.bench().expander_at(0)) found = nullptr;
    // Addresses out of range fail before the lookup, so the cast to uint8_t cannot lose bits.
    if (address < 0 || address > kHighestAddress) return found;
    try {
        found = &run.bench().expander_at(static_cast<std::uint8_t>(address));
    } catch (const std::out_of_range&) {
        // Nothing there, or not an expander.
    }
    return found;
}

// The registry's texts with their NULs, made once.
struct DeviceTypeTexts {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
};

const DeviceTypeTexts& device_type_texts()
{
    // Built once on first use; the strings last until the end of the process, so the c_str
    // pointers handed out stay valid.
    static const DeviceTypeTexts texts = [] {
        DeviceTypeTexts made;
        for (const lptbus::sim::DeviceType& type : lptbus::sim::device_types()) {
            made.names.emplace_back(type.name);
            made.descriptions.emplace_back(type.description);
        }
        return made;
    }();
    return texts;
}

// An option's value as the C interface names its kind.
int option_kind(lptbus::sim::OptionValue value)
{
    switch (value) {
    case lptbus::sim::OptionValue::None: return LPTBUS_BENCH_OPTION_SWITCH;
    case lptbus::sim::OptionValue::Number: return LPTBUS_BENCH_OPTION_NUMBER;
    case lptbus::sim::OptionValue::SubAddressList: return LPTBUS_BENCH_OPTION_LIST;
    // Every other kind of value is offered as text.
    default: return LPTBUS_BENCH_OPTION_TEXT;
    }
}

}  // namespace

namespace lptbus::sim::library {

void set_last_error(std::string reason)
{
    last_error = std::move(reason);
}

// Builds a run from parsed options. On failure it puts the reason in last_error and returns
// nullptr with code set: LPTBUS_ERROR_ARGUMENT for a parse error or a rejected setup,
// LPTBUS_ERROR_SYSTEM for memory or a trace file that cannot start. Success clears last_error.
std::unique_ptr<BenchRun> make_run(const BenchOptions& options, int& code)
{
    code = LPTBUS_OK;
    std::unique_ptr<BenchRun> run;
    if (!options.error.empty()) {
        last_error = options.error;
        code = LPTBUS_ERROR_ARGUMENT;
        return nullptr;
    }
    try {
        run = std::make_unique<BenchRun>(options);
    } catch (const std::invalid_argument& e) {
        // Devices that cannot share the bench, a setting a model does not take.
        last_error = e.what();
        code = LPTBUS_ERROR_ARGUMENT;
        return nullptr;
    } catch (const std::bad_alloc&) {
        last_error = "out of memory";
        code = LPTBUS_ERROR_SYSTEM;
        return nullptr;
    }
    // When the trace cannot start, the run already made is destroyed on return.
    if (!options.outputs.trace.empty()) {
        if (std::string error = run->start_vcd(options.outputs.trace, options.outputs.follow_links);
            !error.empty()) {
            last_error = std::move(error);
            code = LPTBUS_ERROR_SYSTEM;
            return nullptr;
        }
    }
    last_error.clear();
    return run;
}

}  // namespace lptbus::sim::library

extern "C" {

// *bench is cleared before anything can fail, so a failing call leaves it NULL; NULL options mean
// no options.
LPTBUS_BENCH_API int lptbus_bench_create(const char* options, lptbus_bench** bench)
{
    if (bench == nullptr) {
        last_error = "lptbus_bench_create: no place for the bench (NULL)";
        return LPTBUS_ERROR_ARGUMENT;
    }
    *bench = nullptr;
    int code = LPTBUS_OK;
    auto run = lptbus::sim::library::make_run(lptbus::sim::parse_bench_options(options == nullptr ? "" : options),
                                              code);
    // make_run has already set last_error and code.
    if (!run) return code;
    try {
        *bench = new lptbus_bench(std::move(run));
    } catch (const std::bad_alloc&) {
        last_error = "out of memory";
        return LPTBUS_ERROR_SYSTEM;
    }
    return LPTBUS_OK;
}

// NULL is allowed: deleting a null pointer does nothing.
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
    // A NULL bench is refused without setting last_error.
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
    // Every text getter goes through copy_out: a NULL bench gives an empty text and length 0.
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
    // Any format other than LPTBUS_BENCH_JSON gives the plain text report.
    return copy_out(format == LPTBUS_BENCH_JSON ? bench->run.report_json() : bench->run.report_text(), text, size);
}

LPTBUS_BENCH_API unsigned long long lptbus_bench_time_ns(const lptbus_bench* bench)
{
    // The counters read 0 for a NULL bench.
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
    if (bench == nullptr || path == nullptr || path[0] == '\0') {
        last_error = "lptbus_bench_start_vcd: no bench or no file name";
        return LPTBUS_ERROR_ARGUMENT;
    }
    // start_vcd returns an empty text on success, which also clears last_error.
    last_error = bench->run.start_vcd(path, bench->run.outputs().follow_links);
    return last_error.empty() ? LPTBUS_OK : LPTBUS_ERROR_SYSTEM;
}

LPTBUS_BENCH_API int lptbus_bench_stop_vcd(lptbus_bench* bench)
{
    // Stopping with no bench is not an error.
    if (bench == nullptr) return LPTBUS_OK;
    last_error = bench->run.stop_vcd();
    return last_error.empty() ? LPTBUS_OK : LPTBUS_ERROR_SYSTEM;
}

// Copies up to capacity events and returns the total, so a NULL array or a small capacity asks how
// many there are; kinds are numbered as in kEventKinds.
LPTBUS_BENCH_API size_t lptbus_bench_events(const lptbus_bench* bench, lptbus_bench_event* events, size_t capacity)
{
    if (bench == nullptr) return 0;
    const std::vector<BusEvent> all = bench->run.bench().bus().events();
    for (size_t i = 0; events != nullptr && i < all.size() && i < capacity; ++i) {
        events[i] = {event_kind(all[i].kind), all[i].byte, all[i].time_ns};
    }
    return all.size();
}

LPTBUS_BENCH_API void lptbus_bench_clear_events(lptbus_bench* bench)
{
    if (bench != nullptr) bench->run.bench().bus().clear();
}

LPTBUS_BENCH_API int lptbus_bench_pins(const lptbus_bench* bench, int address)
{
    if (bench == nullptr) return LPTBUS_ERROR_ARGUMENT;
    const lptbus::sim::Pcf8574* found = expander(bench->run, address);
    // Returns the pin byte (0 to 255), or LPTBUS_ERROR_ARGUMENT when there is no expander at that
    // address.
    return found == nullptr ? LPTBUS_ERROR_ARGUMENT : found->pins();
}

LPTBUS_BENCH_API int lptbus_bench_pull_pins(lptbus_bench* bench, int address, int mask)
{
    if (bench == nullptr) return LPTBUS_ERROR_ARGUMENT;
    lptbus::sim::Pcf8574* found = expander(bench->run, address);
    // mask must fit the 8 pins: 0 to 0xFF.
    if (found == nullptr || mask < 0 || mask > kHighestPinMask) return LPTBUS_ERROR_ARGUMENT;
    found->set_pulled_from_outside(static_cast<std::uint8_t>(mask));
    return LPTBUS_OK;
}

LPTBUS_BENCH_API int lptbus_bench_set_faults(lptbus_bench* bench, const char* faults)
{
    if (bench == nullptr) {
        last_error = "lptbus_bench_set_faults: no bench (NULL)";
        return LPTBUS_ERROR_ARGUMENT;
    }
    // NULL faults parse as empty text; a parse error leaves the bench's faults as they were.
    const lptbus::sim::FaultOptions parsed = lptbus::sim::parse_fault_options(faults == nullptr ? "" : faults);
    if (!parsed.error.empty()) {
        last_error = parsed.error;
        return LPTBUS_ERROR_ARGUMENT;
    }
    bench->run.bench().set_faults(parsed.faults);
    last_error.clear();
    return LPTBUS_OK;
}

LPTBUS_BENCH_API int lptbus_bench_services(lptbus_bench* bench, lptbus_platform* services,
                                           unsigned long long (**now_ns)(void* context), void** clock_context)
{
    // Fills in the platform services and a clock: now_ns is Bench::clock_ns and its context is the
    // bench, so both hold only while the bench exists.
    if (bench == nullptr || services == nullptr || now_ns == nullptr || clock_context == nullptr) {
        return LPTBUS_ERROR_ARGUMENT;
    }
    *services = bench->run.bench().platform();
    *now_ns = lptbus::sim::Bench::clock_ns;
    *clock_context = &bench->run.bench();
    return LPTBUS_OK;
}

LPTBUS_BENCH_API int lptbus_bench_option_info(size_t index, lptbus_bench_option* option)
{
    const auto table = lptbus::sim::bench_option_table();
    // The table is indexed from 0; an index past its end or a NULL option fails.
    if (index >= table.size() || option == nullptr) return LPTBUS_ERROR_ARGUMENT;
    const lptbus::sim::BenchOption& row = table[index];
    // The table's texts are string literals, so their views end at a 0 byte.
    *option = {row.name.data(), row.placeholder.data(), option_kind(row.value), static_cast<int>(row.group),
               row.lowest, row.highest, row.default_value.data(), row.python.data(), row.help.data()};
    return LPTBUS_OK;
}

LPTBUS_BENCH_API int lptbus_bench_device_type(size_t index, const char** name, const char** description,
                                              int* lowest_address, int* highest_address)
{
    // Any out-pointer may be NULL and is then skipped; the texts come from device_type_texts, so
    // they outlive the call.
    const auto types = lptbus::sim::device_types();
    if (index >= types.size()) return LPTBUS_ERROR_ARGUMENT;
    const DeviceTypeTexts& texts = device_type_texts();
    if (name != nullptr) *name = texts.names[index].c_str();
    if (description != nullptr) *description = texts.descriptions[index].c_str();
    if (lowest_address != nullptr) *lowest_address = types[index].lowest_address;
    if (highest_address != nullptr) *highest_address = types[index].highest_address;
    return LPTBUS_OK;
}

}  // extern "C"
