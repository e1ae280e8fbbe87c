#include "display_layout.h"

namespace lptbus::tool {

namespace {

constexpr int kSecondLineStart = 0x40;
constexpr int kLineHalves = 2;  // rows 2 and 3 are the second halves of lines 0 and 1

}  // namespace

int row_start(const sim::Geometry& geometry, int row)
{
    const int line_start = (row % kLineHalves == 0) ? 0 : kSecondLineStart;
    return line_start + (row / kLineHalves) * geometry.columns;
}

std::optional<CellPosition> cell_at(const sim::Geometry& geometry, int address)
{
    for (int row = 0; row < geometry.rows; ++row) {
        const int offset = address - row_start(geometry, row);
        if (offset >= 0 && offset < geometry.columns) return CellPosition{row, offset};
    }
    return std::nullopt;
}

}  // namespace lptbus::tool
