// Misbehaving slaves the bench fits for its faults (sim/config.h): they sit
// last on the bus and stay awake only while their fault is on.
#pragma once

#include <cstdint>

#include "sim/board/device.h"

namespace lptbus::sim {

// Holds SCL low for a while after every SCL fall: clock stretching.
class ClockStretcher final : public BusDevice {
public:
    ClockStretcher() : BusDevice(0) {}
    void set_stretch(std::uint64_t ns);  // 0: no stretching (lets go at once)

    void on_start() override {}
    void on_stop() override {}
    void on_scl_rise(bool) override {}
    void on_scl_fall() override;

private:
    void on_wake() override { drive_scl(false); }

    std::uint64_t stretch_ns_ = 0;
};

// A slave left in the middle of a byte: it holds SDA low until SCL has
// fallen a number of times (what bus recovery clocks it out of).
class StuckSlave final : public BusDevice {
public:
    StuckSlave() : BusDevice(0) {}
    void hold(unsigned clocks);  // 0 lets go

    void on_start() override {}
    void on_stop() override {}
    void on_scl_rise(bool) override {}
    void on_scl_fall() override;

private:
    unsigned clocks_left_ = 0;
};

}  // namespace lptbus::sim
