// The dot pattern of each character code on a 5x8 cell, as the picture of
// the display draws it: codes 0x00-0x0F come from the display's own CGRAM
// (0x08-0x0F repeat 0x00-0x07, as on the real part), the others from the
// display's character ROM, and a code the ROM has no glyph for is a box.
#pragma once

#include <cstdint>
#include <span>

#include "sim/display/character_rom.h"

namespace lptbus::render {

using sim::GlyphRows;
using sim::kGlyphColumns;
using sim::kGlyphRows;

GlyphRows glyph_for(std::uint8_t code, std::span<const std::uint8_t, 64> cgram);

}  // namespace lptbus::render
