#include "platform/environment.h"

#include <cstdlib>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace lptbus::platform {

std::optional<std::string> environment_variable(const char *name)
{
#if defined(_WIN32)
    // The size with the terminator when the value does not fit; 0 when unset.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::string value(needed, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
    value.resize(length < needed ? length : 0);
    return value;
#else
#  if defined(__GLIBC__)
    const char *value = secure_getenv(name);
#  else
    const char *value = issetugid() ? nullptr : std::getenv(name);
#  endif
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

}  // namespace lptbus::platform
