// One bench as the bench library hands it out: the bench, a timing monitor
// that has watched its bus from the start, and the VCD it may be recording.
// The report a run ends with is made here.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "sim/bench.h"
#include "sim/bench_options.h"
#include "sim/trace/timing_monitor.h"
#include "sim/trace/vcd_capture.h"

namespace lptbus::sim::library {

class BenchRun {
public:
    explicit BenchRun(const BenchOptions& options);
    ~BenchRun();
    BenchRun(const BenchRun&) = delete;
    BenchRun& operator=(const BenchRun&) = delete;

    Bench& bench() { return bench_; }
    const Bench& bench() const { return bench_; }
    const BenchOutputs& outputs() const { return outputs_; }

    // False when the file cannot be opened.
    bool start_vcd(const std::string& path);
    void stop_vcd();

    std::string svg() const;
    std::string timing() const;
    std::uint64_t busy_timeouts() const;
    std::string report_text() const;
    std::string report_json() const;

private:
    Bench bench_;
    BenchOutputs outputs_;
    trace::TimingMonitor timing_;
    std::ofstream vcd_file_;
    std::unique_ptr<trace::VcdCapture> vcd_;
};

}  // namespace lptbus::sim::library
