// A virtual bench as the Python package holds it: a bench of the bench
// library (lptbus_bench.h), its place in front of the library while it is
// attached (its port services behind Python's own, and its clock).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "library_call.h"
#include "lptbus_bench.hpp"

namespace lptbus::python {

// One event of the bus monitor: its kind ("start", "address_write", "ack",
// ...), its byte and its simulated time.
using BusEventRow = std::tuple<std::string, int, std::uint64_t>;

// One entry of the bench's device registry: name, description, lowest and
// highest 7-bit address.
using DeviceTypeRow = std::tuple<std::string, std::string, int, int>;
// One row of the bench's options: name, kind, group, lowest, highest,
// default, Python's keyword (lptbus_bench_option).
using BenchOptionRow = std::tuple<std::string, int, int, long long, long long, std::string, std::string>;

class BenchHandle {
public:
    // options: lptbus_bench_create's words. std::invalid_argument with the
    // bench's reason when they describe no bench.
    explicit BenchHandle(const std::string& options);
    ~BenchHandle();
    BenchHandle(const BenchHandle&) = delete;
    BenchHandle& operator=(const BenchHandle&) = delete;

    // In front of the library as the default bus's port (Bench's `with`),
    // and back out. Both with library_lock() held.
    void attach();
    void detach();
    bool attached() const { return attached_; }

    // The lock its methods take turns at: a bus of its own on it takes turns
    // there too, and a call on the default bus takes it while the bench is
    // attached.
    TurnLock& lock() { return lock_; }
    lptbus::VirtualBench& bench() { return bench_; }

    std::vector<BusEventRow> events() const;
    void clear_events() { bench_.clear_events(); }
    std::string picture() const { return bench_.picture(); }
    std::string svg() const { return bench_.svg(); }
    std::string console() const { return bench_.console(); }
    // std::invalid_argument when no expander is fitted at the address.
    int pins(int address) const;
    void set_pins_pulled(int address, int mask);
    std::uint64_t now_ns() const { return bench_.time_ns(); }
    std::uint64_t accesses() const { return bench_.accesses(); }
    // Fault words as lptbus_bench_set_faults takes them; std::invalid_argument.
    void set_faults(const std::string& faults);

    // Records every signal into a VCD file until stop_trace() or detach(),
    // under the bench library's file rules; empty, or why the file cannot
    // be written.
    std::string start_trace(const std::string& path);
    // Finishes the file and puts it in place; empty, or why a write failed.
    std::string stop_trace();

    static std::vector<DeviceTypeRow> device_types();
    static std::vector<BenchOptionRow> options();

private:
    lptbus::VirtualBench bench_;
    TurnLock lock_;
    bool attached_ = false;
    unsigned long long (*found_clock_)(void*) = nullptr;  // the library's clock before attach()
    void* found_clock_context_ = nullptr;
};

}  // namespace lptbus::python
