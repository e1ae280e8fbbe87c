// Sets the library's wire mode for one test and puts its default back:
// whether the master reads SCL back after every rise.
#pragma once

#include "lptbus.h"

namespace lptbus::sim::trace {

class WireMode {
public:
    explicit WireMode(bool stretching_honoured) { lptbus_set_clock_stretching(stretching_honoured ? 1 : 0); }
    ~WireMode() { lptbus_set_clock_stretching(1); }
    WireMode(const WireMode&) = delete;
    WireMode& operator=(const WireMode&) = delete;
};

}  // namespace lptbus::sim::trace
