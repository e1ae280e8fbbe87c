#include "sim/trace/vcd_capture.h"

namespace lptbus::sim::trace {

VcdCapture::VcdCapture(Bench& bench, std::ostream& out)
    : bench_(bench), writer_(out, levels_of(bench), bench.now_ns())
{
    bench_.add_listener(&writer_);
}

VcdCapture::~VcdCapture()
{
    bench_.remove_listener(&writer_);
    writer_.finish(bench_.now_ns());
}

SignalLevels VcdCapture::levels_of(const Bench& bench)
{
    SignalLevels levels{};
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        levels[i] = bench.level(static_cast<Signal>(i));
    }
    return levels;
}

}  // namespace lptbus::sim::trace
