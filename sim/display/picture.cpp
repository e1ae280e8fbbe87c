/*
 * Renders an Hd44780 model as terminal text: a +---+ frame, one |...| line per display row, the
 * frame again, then a status line. Each cell's code is looked up with rom_text, and a code with no
 * text becomes a middle dot and is also noted after the row's closing bar. A display that is off
 * draws every row as spaces. One that is not present ends with "no display" in place of the status
 * line.
 */
#include "sim/display/picture.h"

#include <cstdio>
#include <string_view>

#include "sim/display/character_text.h"

namespace lptbus::sim {
namespace {

constexpr const char* kOtherCode = "\u00B7";  // a middle dot: no character of the display's ROM

std::string frame(int columns)
{
    std::string line = "+";
    line.append(static_cast<std::size_t>(columns), '-');
    line += "+\n";
    return line;
}

std::string on_off(bool on)
{
    return on ? "on" : "off";
}

// Outside CGRAM, this scans every row and column for the visible cell whose address equals the
// address counter. A counter that matches no cell, such as an address past the shown window, is
// reported as off-screen with its raw value.
std::string cursor_text(const Hd44780& display)
{
    char text[64];
    const unsigned address = display.address_counter();
    if (display.addressing_cgram()) {
        std::snprintf(text, sizeof text, "cursor in CGRAM at 0x%02X", address);
        return text;
    }
    const Geometry g = display.geometry();
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            if (display.address_at(r, c) == static_cast<int>(address)) {
                std::snprintf(text, sizeof text, "cursor at row %d col %d", r, c);
                return text;
            }
        }
    }
    std::snprintf(text, sizeof text, "cursor off-screen at 0x%02X", address);
    return text;
}

}  // namespace

std::string draw_picture(const Hd44780& display, bool backlight)
{
    const Geometry g = display.geometry();
    std::string out = frame(g.columns);
    for (int r = 0; r < g.rows; ++r) {
        const std::string cells = display.display_on() ? display.row(r)
                                                        : std::string(static_cast<std::size_t>(g.columns), ' ');
        std::string row = "|";
        std::string notes;
        for (int c = 0; c < g.columns; ++c) {
            const auto code = static_cast<std::uint8_t>(cells[static_cast<std::size_t>(c)]);
            const std::string_view text = rom_text(code);
            if (!text.empty()) {
                row += text;
            } else {
                row += kOtherCode;
                char note[32];
                // Column 3 holding code 0x08 adds " 3=0x08", so several codes with no text in one
                // row read as a space-separated list after the bar.
                std::snprintf(note, sizeof note, " %d=0x%02X", c, code);
                notes += note;
            }
        }
        out += row + "|" + notes + "\n";
    }
    out += frame(g.columns);
    if (!display.present()) return out + "no display\n";
    out += "display " + on_off(display.display_on()) + ", backlight " + on_off(backlight) + ", " +
           cursor_text(display) + ", underline " + on_off(display.cursor_on()) + ", blink " +
           on_off(display.blink_on()) + "\n";
    return out;
}

}  // namespace lptbus::sim
