// Names of files the tool writes, as the command line gives them.
#pragma once

#include <string_view>

#include "base/cli_types.h"

namespace lptbus::tool {

// Refuses an empty file name on the command line; `what` names the file
// ("the trace file").
CLI::Validator file_name(std::string_view what);

}  // namespace lptbus::tool
