#include "platform/clock.h"

#include <chrono>

#include "platform/platform.h"

namespace lptbus::platform {
namespace {

unsigned long long steady_now_ns(void *)
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

constinit Clock default_clock = {steady_now_ns, nullptr};
constinit bool settled = false;

// The first reading settles the defaults (a bench brings its own clock) and
// is passed on.
unsigned long long first_now_ns(void *)
{
    settle_defaults();
    return default_clock.now_ns(default_clock.context);
}

}  // namespace

constinit Clock clock = {first_now_ns, nullptr};

void install_clock(ClockFunction now_ns, void *context)
{
    if (now_ns != nullptr) {
        clock = Clock{now_ns, context};
    } else {
        clock = settled ? default_clock : Clock{first_now_ns, nullptr};
    }
}

void set_default_clock(Clock settled_clock)
{
    if (settled_clock.now_ns != nullptr) default_clock = settled_clock;
    settled = true;
    if (clock.now_ns == first_now_ns) clock = default_clock;
}

}  // namespace lptbus::platform
