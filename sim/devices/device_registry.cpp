#include "sim/devices/device_registry.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "sim/devices/eeprom24c02.h"
#include "sim/display/hd44780.h"
#include "sim/devices/lm75.h"
#include "sim/devices/pcf8574.h"

namespace lptbus::sim {
namespace {

template <class Model>
std::unique_ptr<Device> make(const DevicePlacement& placement, const BenchConfig& config)
{
    return std::make_unique<Model>(placement, config);
}

// One line per model. The address ranges are the parts' own, from their
// datasheets (the bench's copies, not the library's): the PCF8574's address
// pins A2-A0 pick one of eight addresses above a base fixed by the part,
// 0x20 for the PCF8574 and 0x38 for the PCF8574A; the 24C02's sit above
// 0x50 and the LM75's above 0x48 the same way.
constexpr std::array<DeviceType, 5> kDeviceTypes = {{
    {"pcf8574", "PCF8574 8-bit I/O expander", 0x20, 0x27, false, make<Pcf8574>},
    {"pcf8574a", "PCF8574A 8-bit I/O expander", 0x38, 0x3F, false, make<Pcf8574>},
    {"hd44780", "HD44780 display module on an expander (classic or backpack wiring)", 0x00, 0x7F, true,
     make<Hd44780>},
    {"eeprom24c02", "24C02 EEPROM, 256 bytes in 8-byte pages", 0x50, 0x57, false, make<Eeprom24c02>},
    {"lm75", "LM75 temperature sensor (setting temp=DEGREES, 25 without)", 0x48, 0x4F, false, make<Lm75>},
}};

std::string hex(std::uint8_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", address);
    return text;
}

}  // namespace

std::span<const DeviceType> device_types()
{
    return kDeviceTypes;
}

const DeviceType* find_device_type(std::string_view name)
{
    for (const DeviceType& type : kDeviceTypes) {
        if (type.name == name) return &type;
    }
    return nullptr;
}

std::unique_ptr<Device> make_device(const DevicePlacement& placement, const BenchConfig& config)
{
    const DeviceType* type = find_device_type(placement.type);
    if (type == nullptr) throw std::invalid_argument("no device type called '" + placement.type + "'");
    if (placement.address < type->lowest_address || placement.address > type->highest_address) {
        throw std::invalid_argument(placement.type + " cannot sit at " + hex(placement.address) + " (" +
                                    hex(type->lowest_address) + "-" + hex(type->highest_address) + ")");
    }
    return type->make(placement, config);
}

}  // namespace lptbus::sim
