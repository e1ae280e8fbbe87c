#include "sim/display/character_text.h"

#include "lcd/rom_characters.h"

namespace lptbus::sim {
namespace {

constexpr std::uint8_t kFirstRomCode = 0x10;  // below are the CGRAM's
constexpr std::uint8_t kFirstWideCode = 0xFA;  // the kanji for thousand, ten thousand and yen
constexpr std::uint8_t kLastWideCode = 0xFC;

}  // namespace

std::string_view rom_text(std::uint8_t code)
{
    if (code < kFirstRomCode || (code >= kFirstWideCode && code <= kLastWideCode)) return {};
    return lcd::rom_characters(lcd::Rom::A00)[code];
}

}  // namespace lptbus::sim
