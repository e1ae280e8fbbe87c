// What a terminal shows for a code of the display's character ROM (A00):
// the character it draws as one Unicode character of one column, where
// there is one. Katakana are the half-width forms; the semi-voiced sound
// mark at 0xDF, which displays use as a degree sign, is the degree sign.
#pragma once

#include <cstdint>
#include <string_view>

namespace lptbus::sim {

// UTF-8 text of the code's character; empty when it has no such equivalent
// (the CGRAM codes, codes without a glyph, and the wide kanji at 0xFA-0xFC).
std::string_view rom_text(std::uint8_t code);

}  // namespace lptbus::sim
