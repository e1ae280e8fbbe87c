/*
 * Two fault slaves on the bus: ClockStretcher pulls SCL low at each SCL fall and lets go when its
 * wake time comes. StuckSlave pulls SDA low until its count of SCL falls runs out.
 */
#include "sim/devices/fault_devices.h"

namespace lptbus::sim {

void ClockStretcher::set_stretch(std::uint64_t ns)
{
    stretch_ns_ = ns;
    set_awake(ns != 0);
    if (ns == 0 && wake_ns() != kNever) {
        wake_at(kNever);
        drive_scl(false);
    }
}

void ClockStretcher::on_scl_fall()
{
    drive_scl(true);
    wake_at(now() + stretch_ns_);
}

void StuckSlave::hold(unsigned clocks)
{
    clocks_left_ = clocks;
    set_awake(clocks != 0);
    drive_sda(clocks != 0);
}

void StuckSlave::on_scl_fall()
{
    if (--clocks_left_ != 0) return;
    set_awake(false);
    drive_sda(false);
}

}  // namespace lptbus::sim
