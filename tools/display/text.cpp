#include "display/text.h"

#include <array>
#include <cstdio>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/numbers.h"
#include "lptbus.h"

namespace lptbus::tool {

using render::kEscape;
using render::kHexDigits;
using render::kHexEscape;

namespace {

constexpr char kQuote = '"';  // the tool prints text between quotes
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr std::string_view kNoCharacter = "\uFFFD";
// The custom characters read back as U+E000..U+E007: EE 80 80..87.
constexpr std::string_view kCustomCharacterLead = "\xEE\x80";
constexpr unsigned char kLastCustomCharacterByte = 0x87;

std::string escaped(unsigned char code)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", code);
    return text;
}

// Appends the codes of a run of UTF-8 text.
void append_codes(DisplayCodes& out, std::string_view text, int rom)
{
    if (text.empty()) return;
    std::vector<unsigned char> codes(text.size());
    int replaced = 0;
    const int count = lptbus_lcd_encode(rom, text.data(), static_cast<int>(text.size()), codes.data(),
                                        static_cast<int>(codes.size()), &replaced);
    if (count < 0) return;
    out.codes.append(codes.begin(), codes.begin() + count);
    out.replaced += replaced;
}

bool shown_as_escape(std::string_view character)
{
    if (character == kNoCharacter) return true;
    if (character.size() == 3 && character.substr(0, 2) == kCustomCharacterLead &&
        static_cast<unsigned char>(character[2]) <= kLastCustomCharacterByte) {
        return true;
    }
    if (character.size() != 1) return false;
    const auto code = static_cast<unsigned char>(character[0]);
    return code < kFirstPrintable || code > kLastPrintable || character[0] == kQuote;
}

}  // namespace

std::optional<DisplayCodes> text_to_codes(std::string_view text, int rom)
{
    DisplayCodes out;
    std::string run;  // UTF-8 up to the next code written as an escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kEscape) {
            run += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest.front() == kEscape) {
            run += kEscape;
            i += 1;
            continue;
        }
        if (rest.size() < 1 + kHexDigits || rest.front() != 'x') return std::nullopt;
        const auto code = parse_number("0x" + std::string(rest.substr(1, kHexDigits)));
        if (!code) return std::nullopt;
        append_codes(out, run, rom);
        run.clear();
        out.codes += static_cast<char>(*code);
        i += 1 + kHexDigits;
    }
    append_codes(out, run, rom);
    return out;
}

std::string codes_to_text(std::string_view codes, int rom)
{
    std::string text;
    for (const char c : codes) {
        const auto code = static_cast<unsigned char>(c);
        std::array<char, LPTBUS_LCD_UTF8_SIZE(1)> character{};
        const int length = lptbus_lcd_decode(rom, &code, 1, character.data(), static_cast<int>(character.size()));
        const std::string_view shown(character.data(), static_cast<std::size_t>(length < 0 ? 0 : length));
        if (shown == "\\") {
            text += "\\\\";
        } else if (length <= 0 || shown_as_escape(shown)) {
            text += escaped(code);
        } else {
            text += shown;
        }
    }
    return text;
}

std::string replaced_warning(int replaced, std::string_view rom_name)
{
    std::string message = std::to_string(replaced);
    message += replaced == 1 ? " character has" : " characters have";
    message += " no glyph on this display's ROM (";
    message += rom_name;
    message += replaced == 1 ? ") and was shown as '?'" : ") and were shown as '?'";
    return message;
}

std::optional<std::string> decode_escapes(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kEscape) {
            bytes += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest.front() == kEscape) {
            bytes += kEscape;
            i += 1;
            continue;
        }
        if (rest.size() < 1 + kHexDigits || rest.front() != kHexEscape) return std::nullopt;
        const auto code = parse_number("0x" + std::string(rest.substr(1, kHexDigits)));
        if (!code) return std::nullopt;
        bytes += static_cast<char>(*code);
        i += 1 + kHexDigits;
    }
    return bytes;
}

CLI::Validator text_length()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (text.size() <= kMaxText) return {};
            std::string message = "the text is ";
            message += std::to_string(text.size());
            message += " characters long; the most it may be is ";
            message += std::to_string(kMaxText);
            return message;
        },
        "", "text length");
}

}  // namespace lptbus::tool
