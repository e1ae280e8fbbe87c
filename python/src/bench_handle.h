// A virtual bench as the Python package holds it: the bench itself, its
// place in front of the library (its port services and its clock) while it
// is attached, and the VCD it may be recording.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sim/bench.h"
#include "sim/trace/vcd_capture.h"

namespace lptbus::python {

// One event of the bus monitor: its kind ("start", "address_write", "ack",
// ...), its byte and its simulated time.
using BusEventRow = std::tuple<std::string, int, std::uint64_t>;

class BenchHandle {
public:
    explicit BenchHandle(const sim::BenchConfig& config);
    ~BenchHandle();
    BenchHandle(const BenchHandle&) = delete;
    BenchHandle& operator=(const BenchHandle&) = delete;

    void attach();
    void detach();
    bool attached() const { return attached_; }

    std::vector<BusEventRow> events() const;
    void clear_events();
    std::string picture() const;
    std::string svg() const;
    std::string console() const { return bench_.console(); }
    int pins(int address) const;
    void set_pins_pulled(int address, int mask);
    std::uint64_t now_ns() const { return bench_.now_ns(); }
    std::uint64_t accesses() const { return bench_.accesses(); }
    void set_faults(const sim::Faults& faults) { bench_.set_faults(faults); }

    // Records every signal into a VCD file until stop_trace() or detach().
    void start_trace(const std::string& path);
    void stop_trace();

private:
    sim::Bench bench_;
    bool attached_ = false;
    unsigned long long (*found_clock_)(void*) = nullptr;  // the library's clock before attach()
    void* found_clock_context_ = nullptr;
    std::ofstream trace_file_;
    std::unique_ptr<sim::trace::VcdCapture> trace_;
};

}  // namespace lptbus::python
