// Where the display's rows sit in its data RAM, and the instruction bytes
// the tool sends to move and clear it.
#pragma once

#include <optional>
#include <string_view>

#include "base/cli_types.h"

#include "lcd/instructions.h"
#include "sim/render/display_image.h"
#include "sim/config.h"

namespace lptbus::tool {

using lcd::kClearDisplay;
using lcd::kSetDdramAddress;  // + address
inline constexpr int kMaxDdramAddress = 0x7F;
inline constexpr int kMaxReadCount = 31;       // what lcd_read_str's buffer holds

using render::CellPosition;

// DDRAM address of a row's first cell (0 .. rows - 1), from the library's
// table of glasses.
int row_start(const sim::Geometry& geometry, int row);

// The visible cell at a DDRAM address, if there is one.
std::optional<CellPosition> cell_at(const sim::Geometry& geometry, int address);

// "ROW,COL", both from 0, e.g. "1,3"; nothing when it is not two numbers.
std::optional<CellPosition> parse_cell(std::string_view text);
CLI::Validator cell_position();

}  // namespace lptbus::tool
