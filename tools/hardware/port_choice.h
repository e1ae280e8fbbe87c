// Which parallel port to open: the --port option and init_iic's selectors.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_types.h"

namespace lptbus::tool {

struct PortChoice {
    int selector = 0;          // the argument of init_iic
    std::span<const int> tried;  // the addresses init_iic tries, in its order
    std::string name() const;  // "auto" or "0x378"
};

// "auto", a selector 1|2|3, or an address 0x378|0x278|0x3BC (also decimal).
std::optional<PortChoice> parse_port(std::string_view text);

CLI::Validator port_choice();

// Just an address, 0x378|0x278|0x3BC (also decimal): where a port is.
std::optional<int> parse_port_address(std::string_view text);

CLI::Validator port_address();

}  // namespace lptbus::tool
