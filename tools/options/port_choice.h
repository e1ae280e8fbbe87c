// Which parallel port to open: the --port option and init_iic's selectors.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/cli_types.h"

namespace lptbus::tool {

struct PortChoice {
    int selector = 0;          // the argument of init_iic
    std::span<const int> tried;  // the addresses init_iic tries, in its order
    std::string name() const;  // "auto" or "0x378"
    bool searches() const;     // auto: no port named
};

// "auto", a selector 1|2|3, or an address 0x378|0x278|0x3BC (also decimal).
std::optional<PortChoice> parse_port(std::string_view text);

CLI::Validator port_choice();

// The i2c-tools' bus number. lptbus's buses are its parallel ports, numbered
// as --port numbers them: bus 1 is 0x378, bus 2 0x278, bus 3 0x3BC; a port's
// address names its bus too. No bus 0: a line copied from a machine whose
// first I2C bus is something else must not drive a port.
std::optional<PortChoice> parse_bus(std::string_view text);

// "bus 0 is no parallel port: ..."; empty for a bus that is one.
std::string bus_error(std::string_view text);

CLI::Validator bus_number();

// "1 (0x378), 2 (0x278) and 3 (0x3BC)": the buses, for messages.
std::string bus_names();

// Just an address, 0x378|0x278|0x3BC (also decimal): where a port is.
std::optional<int> parse_port_address(std::string_view text);

CLI::Validator port_address();

}  // namespace lptbus::tool
