// The clock the display driver times the display's execution by, and the
// bus's polls: the host's (a bench installs its simulated one) or the
// processor's steady clock.
#pragma once

#include <cstdint>

namespace lptbus::platform {

using ClockFunction = unsigned long long (*)(void *context);

struct Clock {
    ClockFunction now_ns;
    void *context;
};

// Nanoseconds of the processor's steady clock.
unsigned long long steady_now_ns(void *context);

}  // namespace lptbus::platform
