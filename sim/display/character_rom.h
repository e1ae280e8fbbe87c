// The HD44780's character generator ROM, mask code A00 (the standard
// Japanese font), as its data sheet draws it: the dot pattern of each code
// the ROM has a glyph for. Codes 0x00-0x0F are the display's own CGRAM, and
// the ROM has nothing at 0x10-0x1F and 0x80-0x9F.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lptbus::sim {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 8;

// Row r of a 5x8 cell, bit 4 the leftmost dot; the eighth row is the
// cursor's, lit only by some of the glyphs at 0xE0-0xFF.
using GlyphRows = std::array<std::uint8_t, kGlyphRows>;

// The ROM's glyph for this code, if it has one.
std::optional<GlyphRows> rom_glyph(std::uint8_t code);

}  // namespace lptbus::sim
