#include "platform/clock.h"

#include <chrono>

namespace lptbus::platform {

unsigned long long steady_now_ns(void *)
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

}  // namespace lptbus::platform
