// lcd cursor, blink, home, scroll, display, direction, autoscroll,
// cursor-to, char: the operations only the streamed driver offers, on the
// --lcd display whatever it is.
#pragma once

#include "base/cli_types.h"

#include "commands/commands.h"

namespace lptbus::tool {

void add_lcd_driver_commands(CLI::App& lcd, CommandChoice& choice);

}  // namespace lptbus::tool
