#include "display/layout.h"

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "lcd/geometry.h"

namespace lptbus::tool {

int row_start(const sim::Geometry& geometry, int row)
{
    // The bench fits only glasses the library knows.
    return lcd::row_starts(geometry.columns, geometry.rows).value().at(static_cast<std::size_t>(row));
}

std::optional<CellPosition> cell_at(const sim::Geometry& geometry, int address)
{
    for (int row = 0; row < geometry.rows; ++row) {
        const int offset = address - row_start(geometry, row);
        if (offset >= 0 && offset < geometry.columns) return CellPosition{row, offset};
    }
    return std::nullopt;
}

std::optional<CellPosition> parse_cell(std::string_view text)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto row = parse_number(text.substr(0, comma));
    const auto column = parse_number(text.substr(comma + 1));
    if (!row || !column || *row > kMaxDdramAddress || *column > kMaxDdramAddress) return std::nullopt;
    return CellPosition{static_cast<int>(*row), static_cast<int>(*column)};
}

CLI::Validator cell_position()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_cell(text)) return {};
            return "'" + text + "' is not ROW,COL (two numbers from 0, e.g. 1,3)";
        },
        "ROW,COL", "cell");
}

}  // namespace lptbus::tool
