// The clock the display driver times the display's execution by: the host's
// (a bench installs its simulated one) or the processor's steady clock.
#pragma once

#include <cstdint>

namespace lptbus::platform {

using ClockFunction = unsigned long long (*)(void *context);

struct Clock {
    ClockFunction now_ns;
    void *context;
};

// The clock in use now, every member set.
extern Clock clock;

// Nanoseconds from some fixed point; never goes back.
inline std::uint64_t now_ns()
{
    return clock.now_ns(clock.context);
}

// A NULL function restores the default clock: the steady clock, or the
// clock of the bench the process was started on.
void install_clock(ClockFunction now_ns, void *context);
// Called once the defaults are settled: the bench's clock, or NULL for the steady one.
void set_default_clock(Clock settled_clock);

}  // namespace lptbus::platform
