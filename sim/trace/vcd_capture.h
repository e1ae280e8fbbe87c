// Records a bench's signals into a VCD for as long as it lives: it starts
// from the bench's present levels and time, and closes the dump at the
// bench's time when it goes.
#pragma once

#include "sim/bench.h"
#include "sim/trace/vcd_writer.h"

#include <iosfwd>

namespace lptbus::sim::trace {

class VcdCapture {
public:
    VcdCapture(Bench& bench, std::ostream& out);
    ~VcdCapture();
    VcdCapture(const VcdCapture&) = delete;
    VcdCapture& operator=(const VcdCapture&) = delete;

private:
    static SignalLevels levels_of(const Bench& bench);

    Bench& bench_;
    VcdWriter writer_;
};

}  // namespace lptbus::sim::trace
