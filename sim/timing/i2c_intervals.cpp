#include "sim/timing/i2c_intervals.h"

namespace lptbus::sim {
namespace {

auto into(Intervals& out)
{
    return [&out](TimingParameter parameter, std::uint64_t ns, std::uint64_t at_ns) { out.add(parameter, ns, at_ns); };
}

}  // namespace

Intervals IntervalMeter::on_scl(std::uint64_t time_ns, bool level)
{
    Intervals out;
    on_scl(time_ns, level, into(out));
    return out;
}

Intervals IntervalMeter::on_sda(std::uint64_t time_ns, bool level)
{
    Intervals out;
    on_sda(time_ns, level, into(out));
    return out;
}

}  // namespace lptbus::sim
