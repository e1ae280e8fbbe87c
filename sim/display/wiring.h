// How a display module hangs on an expander's eight pins. Each layout is
// one table entry: the expander pin (0-7) of each display line.
//
// These are the bench's own copies of the layouts, an independent model of
// the hardware: the bench does not take them from the library, so a wrong
// pin in the library shows up as a wrong picture here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lptbus::sim {

struct DisplayWiring {
    std::string_view name;
    int e;
    int rw;
    int rs;
    int backlight;
    std::array<int, 4> data;  // DB4-DB7
};

inline constexpr std::array<DisplayWiring, 2> kDisplayWirings = {{
    // The classic adapter board: P0 E, P1 R/W, P2 RS, P3 backlight, P4-P7 DB4-DB7.
    {"classic", 0, 1, 2, 3, {4, 5, 6, 7}},
    // The common PCF8574 backpack: P0 RS, P1 R/W, P2 E, P3 backlight, P4-P7 DB4-DB7.
    {"backpack", 2, 1, 0, 3, {4, 5, 6, 7}},
}};

// The layout of that name, or nullptr.
const DisplayWiring* find_wiring(std::string_view name);

// The display's lines as one byte, in the order of the signals E..DB7. The
// display model works in these; a PinMap turns pins into lines and back.
namespace line {
constexpr std::uint8_t kE = 0x01;
constexpr std::uint8_t kRW = 0x02;         // 1 = read from the display
constexpr std::uint8_t kRS = 0x04;         // 1 = data register
constexpr std::uint8_t kBacklight = 0x08;
constexpr std::uint8_t kData = 0xF0;       // DB4-DB7
constexpr int kDataShift = 4;
constexpr int kCount = 8;
}  // namespace line

class PinMap {
public:
    explicit PinMap(const DisplayWiring& wiring);
    std::uint8_t lines(std::uint8_t pins) const { return to_lines_[pins]; }
    std::uint8_t pins(std::uint8_t lines) const { return to_pins_[lines]; }

private:
    std::array<std::uint8_t, 256> to_lines_{};
    std::array<std::uint8_t, 256> to_pins_{};
};

}  // namespace lptbus::sim
