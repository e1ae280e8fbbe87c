#include "display/text.h"

#include <array>
#include <cstdio>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/numbers.h"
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

// UTF-8's lead bytes: how many continuation bytes follow, and the range the
// first of them must keep to, which rules out overlong forms, surrogates and
// code points past U+10FFFF.
struct LeadByte {
    unsigned char first;
    unsigned char last;
    int continuations;
    unsigned char second_low;
    unsigned char second_high;
};
constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;
constexpr std::array<LeadByte, 7> kLeadBytes = {{
    {0x00, 0x7F, 0, 0, 0},
    {0xC2, 0xDF, 1, kContinuationLow, kContinuationHigh},
    {0xE0, 0xE0, 2, 0xA0, kContinuationHigh},
    {0xE1, 0xEC, 2, kContinuationLow, kContinuationHigh},
    {0xED, 0xED, 2, kContinuationLow, 0x9F},
    {0xEE, 0xEF, 2, kContinuationLow, kContinuationHigh},
    {0xF0, 0xF4, 3, 0x90, kContinuationHigh},
}};
constexpr unsigned char kF4SecondHigh = 0x8F;  // U+10FFFF is F4 8F BF BF

// The bytes of the character at the start of `text`; 0 when it is no UTF-8.
std::size_t utf8_character_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const LeadByte& lead : kLeadBytes) {
        if (byte(0) < lead.first || byte(0) > lead.last) continue;
        const auto length = static_cast<std::size_t>(lead.continuations) + 1;
        if (text.size() < length) return 0;
        if (lead.continuations == 0) return 1;
        const unsigned char second_high = byte(0) == 0xF4 ? kF4SecondHigh : lead.second_high;
        if (byte(1) < lead.second_low || byte(1) > second_high) return 0;
        for (std::size_t i = 2; i < length; ++i) {
            if (byte(i) < kContinuationLow || byte(i) > kContinuationHigh) return 0;
        }
        return length;
    }
    return 0;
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

std::optional<std::size_t> first_invalid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8_character_length(text.substr(at));
        if (length == 0) return at;
        at += length;
    }
    return std::nullopt;
}

std::string invalid_utf8_message(std::string_view text, std::size_t offset)
{
    std::string message = "TEXT '";
    message += encode_escapes(text);
    message += "' is not UTF-8 at byte ";
    message += std::to_string(offset);
    message += " (";
    message += hex_byte(static_cast<unsigned char>(text[offset]));
    message += "): write the text in UTF-8, or a display code as \\xHH";
    return message;
}

std::optional<DisplayCodes> text_to_codes(std::string_view text, int rom)
{
    DisplayCodes out;
    out.invalid_utf8 = first_invalid_utf8(text);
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
