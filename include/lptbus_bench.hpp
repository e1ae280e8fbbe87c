// The virtual bench in C++: include/lptbus_bench.h with its handle owned by
// an object. Header-only; link lptbus::bench (pkg-config lptbus-bench).
//
//   auto bench = lptbus::VirtualBench::create("--geometry 20x4");
//   if (!bench) return fail(lptbus::VirtualBench::last_error());
//   auto installed = bench->install();     // uninstalled when it goes
//   init_iic(0); lcd_init(); lcd_write_str("Hello");
//   assert(bench->picture().find("|Hello") != std::string::npos);
//
// or, with a bus of its own on the bench and nothing installed:
//
//   auto port = bench->open_port();
//   auto display = lptbus::Display::setup(*port, 0x38, lptbus::Wiring::classic, 20, 4);
//   (void)display->init();
//   (void)display->print("Hello");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lptbus.hpp"
#include "lptbus_bench.h"

namespace lptbus {

class VirtualBench {
public:
    // Options in the lptbus tool's syntax (see lptbus_bench_create); empty
    // for the default bench. Status::argument when they describe no bench
    // (last_error() says why).
    static Result<VirtualBench> create(std::string_view options = {})
    {
        const std::string text(options);
        lptbus_bench *handle = nullptr;
        const int code = lptbus_bench_create(text.c_str(), &handle);
        if (code != LPTBUS_OK) return Status(code);
        return VirtualBench(handle);
    }
    static std::string last_error() { return lptbus_bench_error(); }

    VirtualBench(VirtualBench &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    VirtualBench &operator=(VirtualBench &&other) noexcept
    {
        if (this != &other) {
            lptbus_bench_destroy(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    VirtualBench(const VirtualBench &) = delete;
    VirtualBench &operator=(const VirtualBench &) = delete;
    ~VirtualBench() { lptbus_bench_destroy(handle_); }

    // A bus of its own on this bench, without installing the bench: the
    // default bus and other benches are left as they are, and two benches
    // with a Port each may be driven from two threads at once. The Port must
    // go before the bench.
    Result<Port> open_port(int base = 0)
    {
        lptbus_platform services{};
        unsigned long long (*now_ns)(void *) = nullptr;
        void *clock = nullptr;
        if (const int result = lptbus_bench_services(handle_, &services, &now_ns, &clock); result != LPTBUS_OK) {
            return Status(result);
        }
        return Port::open_platform(services, now_ns, clock, base);
    }

    // The bench as the library's platform for as long as the returned object
    // lives (benches installed one inside another stack up).
    class Installed {
    public:
        explicit Installed(lptbus_bench *handle) : handle_(handle) { (void)lptbus_bench_install(handle_); }
        Installed(Installed &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
        Installed &operator=(Installed &&) = delete;
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;
        ~Installed() { lptbus_bench_uninstall(handle_); }

    private:
        lptbus_bench *handle_;
    };
    [[nodiscard]] Installed install() { return Installed(handle_); }

    std::string picture() const { return text(lptbus_bench_picture); }
    std::string svg() const { return text(lptbus_bench_svg); }
    std::string transactions() const { return text(lptbus_bench_transactions); }
    std::string timing() const { return text(lptbus_bench_timing); }
    std::string console() const { return text(lptbus_bench_console); }
    std::string report(bool json = false) const
    {
        const int format = json ? LPTBUS_BENCH_JSON : LPTBUS_BENCH_TEXT;
        std::string whole(lptbus_bench_report(handle_, format, nullptr, 0), '\0');
        lptbus_bench_report(handle_, format, whole.data(), whole.size() + 1);
        return whole;
    }

    unsigned long long time_ns() const { return lptbus_bench_time_ns(handle_); }
    unsigned long long accesses() const { return lptbus_bench_accesses(handle_); }
    unsigned long long transaction_count() const { return lptbus_bench_transaction_count(handle_); }
    unsigned long long busy_timeouts() const { return lptbus_bench_busy_timeouts(handle_); }

    // The bus monitor's events, oldest first.
    std::vector<lptbus_bench_event> events() const
    {
        std::vector<lptbus_bench_event> all(lptbus_bench_events(handle_, nullptr, 0));
        all.resize(lptbus_bench_events(handle_, all.data(), all.size()));
        return all;
    }
    void clear_events() { lptbus_bench_clear_events(handle_); }

    // The pins of the expander at a 7-bit address, or Status::argument.
    Result<std::uint8_t> pins(int address) const
    {
        const int levels = lptbus_bench_pins(handle_, address);
        if (levels < 0) return Status(levels);
        return static_cast<std::uint8_t>(levels);
    }
    Status pull_pins(int address, std::uint8_t mask) { return Status(lptbus_bench_pull_pins(handle_, address, mask)); }
    // Faults in the words of create(), replacing those in force.
    Status set_faults(std::string_view faults)
    {
        const std::string text(faults);
        return Status(lptbus_bench_set_faults(handle_, text.c_str()));
    }

    Status start_vcd(const std::string &path) { return Status(lptbus_bench_start_vcd(handle_, path.c_str())); }
    Status stop_vcd() { return Status(lptbus_bench_stop_vcd(handle_)); }

    lptbus_bench *handle() const { return handle_; }

private:
    explicit VirtualBench(lptbus_bench *handle) : handle_(handle) {}

    using TextFunction = std::size_t (*)(const lptbus_bench *, char *, std::size_t);
    std::string text(TextFunction get) const
    {
        // std::string keeps room for the terminating NUL past size().
        std::string whole(get(handle_, nullptr, 0), '\0');
        get(handle_, whole.data(), whole.size() + 1);
        return whole;
    }

    lptbus_bench *handle_;
};

}  // namespace lptbus
