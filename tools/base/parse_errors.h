// Turns CLI11's parse errors into sentences that say which command was being
// parsed and what it accepts.
#pragma once

#include <string>

#include "base/cli_types.h"

namespace lptbus::tool {

// The message for a failed parse of `app`, without the "lptbus: " prefix.
std::string parse_error_text(const CLI::App& app, const CLI::ParseError& error);

}  // namespace lptbus::tool
