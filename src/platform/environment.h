// The process's environment, read in one place: the variables that choose a
// bench (LPTBUS_BENCH, LPTBUS_BENCH_LIBRARY) and a port driver
// (LPTBUS_PORT_DRIVER).
#pragma once

#include <optional>
#include <string>

namespace lptbus::platform {

// The value of `name`, or nothing when it is not set. A set-uid or set-gid
// program (and any other the loader runs securely) sees nothing: a variable
// would let its caller choose what such a program loads. On Windows the
// process's own environment, as SetEnvironmentVariable leaves it.
std::optional<std::string> environment_variable(const char *name);

}  // namespace lptbus::platform
