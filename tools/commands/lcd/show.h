// lcd show: the bench's display as text, and as an SVG picture with --svg.
#pragma once

#include "base/cli_types.h"

#include "commands/commands.h"

namespace lptbus::tool {

void add_lcd_show_command(CLI::App& lcd, CommandChoice& choice);

}  // namespace lptbus::tool
