#include "platform/clock.h"

#include <chrono>

namespace lptbus::platform {
namespace {

unsigned long long steady_now_ns(void *)
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

}  // namespace

constinit Clock clock = {steady_now_ns, nullptr};

void install_clock(ClockFunction now_ns, void *context)
{
    clock = now_ns != nullptr ? Clock{now_ns, context} : Clock{steady_now_ns, nullptr};
}

}  // namespace lptbus::platform
