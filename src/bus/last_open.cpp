#include "bus/last_open.h"

#include <cstdio>
#include <mutex>

#include "platform/port_error.h"

namespace lptbus::bus {
namespace {

std::mutex record_lock;
platform::PortError record{};  // guarded by record_lock
thread_local platform::PortError copy{};

}  // namespace

void remember_open(const char *message)
{
    const std::lock_guard hold(record_lock);
    std::snprintf(record.text, sizeof record.text, "%s", message);
}

const char *last_open_message()
{
    const std::lock_guard hold(record_lock);
    std::snprintf(copy.text, sizeof copy.text, "%s", record.text);
    return copy.text;
}

}  // namespace lptbus::bus
