// The devices the bench can fit, by name. Adding a model takes its header,
// its source file and one line in the table of device_registry.cpp; the
// bench then fits it from a DevicePlacement (BenchConfig::devices), and the tool
// can offer it by name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "sim/config.h"
#include "sim/board/device.h"

namespace lptbus::sim {

struct DeviceType {
    std::string_view name;         // as in DevicePlacement::type
    std::string_view description;  // one line for a listing
    std::uint8_t lowest_address;   // the 7-bit addresses it can have
    std::uint8_t highest_address;
    bool on_pins;                  // hangs on an expander's pins, at that expander's address
    std::unique_ptr<Device> (*make)(const DevicePlacement& placement, const BenchConfig& config);
};

std::span<const DeviceType> device_types();
// The type of that name, or nullptr.
const DeviceType* find_device_type(std::string_view name);
// Builds the device a placement names; std::invalid_argument for an unknown type,
// an address outside the type's range or a variant it does not know.
std::unique_ptr<Device> make_device(const DevicePlacement& placement, const BenchConfig& config);

}  // namespace lptbus::sim
