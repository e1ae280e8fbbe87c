// --help as the tool prints it: CLI11's layout without its leftovers (no
// "Excludes:" notes, no runs of blank lines, COMMAND where one is needed),
// wrapped at 80 columns.
#pragma once

#include "base/cli_types.h"

namespace lptbus::tool {

// Sets the format on `app`; commands added afterwards inherit it.
void use_help_format(CLI::App& app);

}  // namespace lptbus::tool
