// --device: bus devices to fit on the bench, by their names in the bench's
// device registry, e.g. "eeprom24c02@0x50,lm75@0x48:temp=23.5" (a 7-bit
// address; after a colon, a setting the model takes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/cli_types.h"

#include "sim/config.h"

namespace lptbus::tool {

struct DeviceList {
    std::vector<sim::DevicePlacement> devices;
    std::string error;  // why the text is no list of devices; empty when it is
};

DeviceList parse_device_list(std::string_view text);

// A CLI11 check for parse_device_list.
CLI::Validator device_list();

// Completions of a list being typed: each device type at its lowest
// address ("lm75@0x48"), after the items already typed.
std::vector<std::string> device_list_words(const std::string& typing);

}  // namespace lptbus::tool
