/*
 * Turns display sizes into "columns x rows" names and back, taking every size from the library's
 * glass table lcd::kGlasses, so the sizes accepted are exactly the glasses listed there. parse
 * matches text against each glass's name, and names and names_phrase list those names for
 * messages.
 */
#include "lcd/geometry.h"
#include "sim/config.h"

namespace lptbus::sim {

// The glasses are the library's: the bench fits any display its driver knows.
std::optional<Geometry> Geometry::parse(std::string_view text)
{
    for (const lcd::Glass& glass : lcd::kGlasses) {
        const Geometry g{glass.columns, glass.rows};
        const std::string name = g.name();
        if (text.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            // A capital X counts as x, so "16X2" matches "16x2"; every other character must match
            // exactly.
            const char c = text[i] == 'X' ? 'x' : text[i];
            same = same && c == name[i];
        }
        if (same) return g;
    }
    return std::nullopt;
}

std::vector<std::string> Geometry::names()
{
    std::vector<std::string> names;
    for (const lcd::Glass& glass : lcd::kGlasses) names.push_back(Geometry{glass.columns, glass.rows}.name());
    return names;
}

std::string Geometry::names_phrase()
{
    const std::vector<std::string> all = names();
    std::string phrase;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Three names a, b, c give "a, b or c"; a single name stands alone.
        if (i != 0) phrase += i + 1 == all.size() ? " or " : ", ";
        phrase += all[i];
    }
    return phrase;
}

std::string Geometry::name() const
{
    return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace lptbus::sim
