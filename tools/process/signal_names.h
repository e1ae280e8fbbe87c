// Signals by the names people know them by, for what the tool says of a
// program that a signal ended.
#pragma once

#include <string>

namespace lptbus::tool {

// "SIGKILL", "SIGSEGV"; "signal 40" for one without a name here.
std::string signal_name(int signal_number);

}  // namespace lptbus::tool
