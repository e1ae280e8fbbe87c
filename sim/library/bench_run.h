// One bench as the bench library hands it out: the bench, a timing monitor
// that has watched its bus from the start, and the VCD it may be recording.
// The report a run ends with is made here.
#pragma once

#include <memory>
#include <string>

#include "sim/bench.h"
#include "sim/options/bench_options.h"
#include "sim/files/output_file.h"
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

    // Records every signal into a VCD file from now on, written under the
    // rules of sim/files/output_file.h. Empty, or why the file cannot be
    // written.
    std::string start_vcd(const std::string& path, bool follow_links);
    // Finishes the file and puts it in place: empty, or why a write failed.
    std::string stop_vcd();
    // In a copy of the process made by fork(): stops recording and lets go
    // of the file, which is the parent's, without writing to it.
    void abandon_vcd();

    std::string svg() const;
    std::string timing() const;
    std::uint64_t busy_timeouts() const;
    std::string report_text() const;
    std::string report_json() const;

private:
    Bench bench_;
    BenchOutputs outputs_;
    trace::TimingMonitor timing_;
    std::unique_ptr<files::OutputFile> vcd_file_;
    std::unique_ptr<trace::VcdCapture> vcd_;
};

}  // namespace lptbus::sim::library
