// The display drawn as framed text for a terminal.
#pragma once

#include <string>

#include "sim/display/hd44780.h"

namespace lptbus::sim {

std::string draw_picture(const Hd44780& display, bool backlight);

}  // namespace lptbus::sim
