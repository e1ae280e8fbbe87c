#include "options/device_list.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "sim/config.h"
#include "sim/devices/device_registry.h"

namespace lptbus::tool {

namespace {

constexpr char kSeparator = ',';
constexpr char kAt = '@';
constexpr char kSetting = ':';
constexpr long long kHighestAddress = 0x7F;

std::string type_names()
{
    std::string names;
    for (const sim::DeviceType& type : sim::device_types()) {
        if (type.on_pins) continue;
        if (!names.empty()) names += ", ";
        names += type.name;
    }
    return names;
}

// One NAME@ADDRESS[:SETTING]; an error text, or empty.
std::string parse_item(std::string_view item, sim::DevicePlacement& placement)
{
    const auto at = item.find(kAt);
    if (at == std::string_view::npos) return "'" + std::string(item) + "' is not NAME@ADDRESS, e.g. lm75@0x48";
    const std::string_view name = item.substr(0, at);
    std::string_view address_text = item.substr(at + 1);
    const auto colon = address_text.find(kSetting);
    if (colon != std::string_view::npos) {
        placement.variant = std::string(address_text.substr(colon + 1));
        address_text = address_text.substr(0, colon);
    }
    const sim::DeviceType* type = sim::find_device_type(name);
    if (type == nullptr || type->on_pins) {
        return "no bus device called '" + std::string(name) + "' (there are " + type_names() + ")";
    }
    const auto address = parse_number(address_text);
    if (!address || *address > kHighestAddress) {
        return "'" + std::string(address_text) + "' is not a 7-bit address 0x00-0x7f";
    }
    if (*address < type->lowest_address || *address > type->highest_address) {
        return std::string(name) + " cannot sit at " + hex_byte(static_cast<int>(*address)) + " (" +
               hex_byte(type->lowest_address) + "-" + hex_byte(type->highest_address) + ")";
    }
    placement.type = std::string(name);
    placement.address = static_cast<std::uint8_t>(*address);
    return {};
}

}  // namespace

DeviceList parse_device_list(std::string_view text)
{
    DeviceList list;
    while (list.error.empty()) {
        const auto comma = text.find(kSeparator);
        sim::DevicePlacement placement;
        list.error = parse_item(text.substr(0, comma), placement);
        const auto clash = [&placement](const sim::DevicePlacement& other) {
            return other.address == placement.address;
        };
        if (list.error.empty() && std::any_of(list.devices.begin(), list.devices.end(), clash)) {
            list.error = "two devices at " + hex_byte(placement.address);
        }
        list.devices.push_back(std::move(placement));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (!list.error.empty()) list.devices.clear();
    return list;
}

namespace {

// The first address of the type's range that a bench of the default options
// leaves free: its classic expander at sub-address 0 sits at 0x38.
int first_free_address(const sim::DeviceType& type)
{
    const sim::BenchConfig defaults;
    for (int address = type.lowest_address; address <= type.highest_address; ++address) {
        const int sub_address = address - sim::kClassicExpanderBase;
        const bool fitted = sub_address >= 0 && sub_address < sim::kClassicExpanderCount &&
                            ((defaults.expanders >> sub_address) & 1u) != 0;
        if (!fitted) return address;
    }
    return type.lowest_address;
}

}  // namespace

std::vector<std::string> device_list_words(const std::string& typing)
{
    const std::size_t item = typing.rfind(kSeparator);
    const std::string before = item == std::string::npos ? "" : typing.substr(0, item + 1);
    std::vector<std::string> words;
    for (const sim::DeviceType& type : sim::device_types()) {
        if (type.on_pins) continue;
        words.push_back(before + std::string(type.name) + kAt + hex_byte(first_free_address(type)));
    }
    return words;
}

CLI::Validator device_list()
{
    return CLI::Validator([](const std::string& text) { return parse_device_list(text).error; },
                          "NAME@ADDR[,...]", "device list");
}

}  // namespace lptbus::tool
