/*
 * Finds a wiring layout by name, and turns a layout into PinMap's two 256-entry tables so that
 * converting a whole byte between expander pins and display lines is a single index.
 */
#include "sim/display/wiring.h"

namespace lptbus::sim {

const DisplayWiring* find_wiring(std::string_view name)
{
    for (const DisplayWiring& wiring : kDisplayWirings) {
        if (wiring.name == name) return &wiring;
    }
    return nullptr;
}

PinMap::PinMap(const DisplayWiring& wiring)
{
    // The pin of each line, in line order.
    const std::array<int, line::kCount> pin_of = {wiring.e,       wiring.rw,      wiring.rs,      wiring.backlight,
                                                  wiring.data[0], wiring.data[1], wiring.data[2], wiring.data[3]};
    for (unsigned value = 0; value < to_lines_.size(); ++value) {
        unsigned lines = 0;
        unsigned pins = 0;
        for (int k = 0; k < line::kCount; ++k) {
            const unsigned pin_bit = 1u << pin_of[static_cast<std::size_t>(k)];
            if ((value & pin_bit) != 0) lines |= 1u << k;
            if ((value & (1u << k)) != 0) pins |= pin_bit;
        }
        to_lines_[value] = static_cast<std::uint8_t>(lines);
        to_pins_[value] = static_cast<std::uint8_t>(pins);
    }
}

}  // namespace lptbus::sim
