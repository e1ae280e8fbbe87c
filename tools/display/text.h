// Text to and from the display. Text is UTF-8, written as the codes of the
// display's character ROM and read back from them; on the command line a
// code is written \xHH as it is (\\ for a backslash), and the same form shows
// codes read back that have no character to print.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/cli_types.h"

#include "script/lines.h"
#include "sim/render/escapes.h"

namespace lptbus::tool {

// The longest TEXT a command takes, in characters as typed (an escape counts
// as the characters it is written with): what a script line holds, so the
// command line takes no more than a script does. It also bounds the bus
// traffic of one command, and so what -v keeps of it.
inline constexpr std::size_t kMaxText = kMaxScriptLine;

// A CLI11 check: text of at most kMaxText characters; the error names the
// maximum.
CLI::Validator text_length();

// "A\x00B" -> the bytes 'A', 0x00, 'B'; nullopt on a broken escape.
std::optional<std::string> decode_escapes(std::string_view text);

// The inverse, for display: printable ASCII as itself, the rest as \xHH.
using render::encode_escapes;

// TEXT as the display's codes on a ROM (LPTBUS_LCD_ROM_A00, _A02): UTF-8
// mapped by the library, \xHH as code HH, \\ a backslash; with how many
// characters the ROM lacked and are shown as '?', and where the text as typed
// first breaks UTF-8 (it is then no text to show). nullopt on a broken
// escape.
struct DisplayCodes {
    std::string codes;
    int replaced = 0;
    std::optional<std::size_t> invalid_utf8;  // offset of the first byte that is not UTF-8
};
std::optional<DisplayCodes> text_to_codes(std::string_view text, int rom);

// Codes read back, for display: each as the character the glass shows, as
// UTF-8; \xHH for the custom characters, the codes with no character, and
// the quote; \\ for a backslash.
std::string codes_to_text(std::string_view codes, int rom);

// The offset of the first byte of `text` that does not belong to a well-formed
// UTF-8 character (no overlong forms, surrogates or code points past
// U+10FFFF); nullopt when all of it is UTF-8.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// "TEXT '\xe9t\xe9' is not UTF-8 at byte 0 (0xe9): ..."
std::string invalid_utf8_message(std::string_view text, std::size_t offset);

// "1 character has no glyph on this display's ROM (A00) and was shown as '?'"
std::string replaced_warning(int replaced, std::string_view rom_name);

}  // namespace lptbus::tool
