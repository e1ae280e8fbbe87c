// The dot pattern of each character code on a 5x8 cell, as the picture of
// the display draws it: codes 0x00-0x0F come from the display's own CGRAM
// (0x08-0x0F repeat 0x00-0x07, as on the real part), printable ASCII from
// the tool's own 5x7 font, and any other code is a plain box.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lptbus::tool {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 8;

// Row r of the cell, bit 4 the leftmost dot.
using GlyphRows = std::array<std::uint8_t, kGlyphRows>;

GlyphRows glyph_for(std::uint8_t code, std::span<const std::uint8_t, 64> cgram);

// The font's own pattern for printable ASCII (0x20-0x7E); false for others.
bool font_has(std::uint8_t code);

}  // namespace lptbus::tool
