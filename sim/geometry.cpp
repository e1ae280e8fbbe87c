#include <array>

#include "sim/config.h"

namespace lptbus::sim {
namespace {
constexpr std::array<Geometry, 5> kGeometries = {
    Geometry{16, 1}, Geometry{16, 2}, Geometry{20, 2}, Geometry{20, 4}, Geometry{40, 2}};
}

std::optional<Geometry> Geometry::parse(std::string_view text)
{
    for (const Geometry& g : kGeometries) {
        const std::string name = g.name();
        if (text.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = text[i] == 'X' ? 'x' : text[i];
            same = same && c == name[i];
        }
        if (same) return g;
    }
    return std::nullopt;
}

std::string Geometry::name() const
{
    return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace lptbus::sim
