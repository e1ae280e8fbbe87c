#include "sim/character_text.h"

#include <array>

namespace lptbus::sim {
namespace {

constexpr std::uint8_t kFirstAscii = 0x20;
constexpr std::uint8_t kYenSign = 0x5C;  // where ASCII has the backslash
constexpr std::uint8_t kRightArrow = 0x7E;  // where ASCII has the tilde
constexpr std::uint8_t kLeftArrow = 0x7F;
constexpr std::uint8_t kFirstHigh = 0xA0;

// 0x20-0x7D are ASCII's own (but for the yen sign, answered first).
constexpr std::string_view kAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}";

constexpr std::array<std::string_view, 0x60> kHighText = {
    "", "｡", "｢", "｣", "､", "･", "ｦ", "ｧ",  // 0xA0
    "ｨ", "ｩ", "ｪ", "ｫ", "ｬ", "ｭ", "ｮ", "ｯ",  // 0xA8
    "ｰ", "ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ",  // 0xB0
    "ｸ", "ｹ", "ｺ", "ｻ", "ｼ", "ｽ", "ｾ", "ｿ",  // 0xB8
    "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ", "ﾅ", "ﾆ", "ﾇ",  // 0xC0
    "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ", "ﾍ", "ﾎ", "ﾏ",  // 0xC8
    "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ﾗ",  // 0xD0
    "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ﾝ", "ﾞ", "°",  // 0xD8
    "α", "ä", "β", "ε", "μ", "σ", "ρ", "g",  // 0xE0
    "√", "", "j", "", "¢", "£", "ñ", "ö",  // 0xE8
    "p", "q", "θ", "∞", "Ω", "ü", "Σ", "π",  // 0xF0
    "", "y", "", "", "", "÷", "", "█",  // 0xF8
};

}  // namespace

std::string_view rom_text(std::uint8_t code)
{
    switch (code) {
    case kYenSign: return "¥";
    case kRightArrow: return "→";
    case kLeftArrow: return "←";
    default: break;
    }
    if (code >= kFirstHigh) return kHighText[code - kFirstHigh];
    if (code >= kFirstAscii && code < kRightArrow) return kAscii.substr(code - kFirstAscii, 1);
    return {};
}

}  // namespace lptbus::sim
