// What a terminal shows for a code of the display's character ROM (A00):
// the character it draws as one Unicode character of one column, where
// there is one. The characters are the library's own table of the ROM
// (lcd/rom_characters.h), so the picture shows what text written through
// the library asked for: katakana in their half-width forms, the sound mark
// at 0xDF as the degree sign it serves as.
#pragma once

#include <cstdint>
#include <string_view>

namespace lptbus::sim {

// UTF-8 text of the code's character; empty when it has no such equivalent
// (the CGRAM codes, codes without a glyph or a single character, and the
// wide kanji at 0xFA-0xFC).
std::string_view rom_text(std::uint8_t code);

}  // namespace lptbus::sim
