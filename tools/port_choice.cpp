#include "port_choice.h"

#include <array>

#include "numbers.h"

namespace lptbus::tool {

namespace {

constexpr int kSelectorSearch = 0;

// Automatic search goes through the ports in this order, not the selectors'.
constexpr std::array kSearchOrder = {kLpt2, kLptMono, kLpt1};

struct NamedPort {
    int selector;
    std::array<int, 1> address;
};

constexpr std::array<NamedPort, 3> kNamedPorts = {{
    {1, {kLpt1}},
    {2, {kLpt2}},
    {3, {kLptMono}},
}};

}  // namespace

std::string PortChoice::name() const
{
    return selector == kSelectorSearch ? std::string("auto") : hex_port(tried.front());
}

std::optional<PortChoice> parse_port(std::string_view text)
{
    if (text == "auto") return PortChoice{kSelectorSearch, kSearchOrder};
    const auto number = parse_number(text);
    if (!number) return std::nullopt;
    for (const NamedPort& port : kNamedPorts) {
        if (*number == port.selector || *number == port.address.front()) {
            return PortChoice{port.selector, port.address};
        }
    }
    return std::nullopt;
}

CLI::Validator port_choice()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_port(text)) return {};
            return "unknown port '" + text + "' (use auto, 1, 2, 3, 0x378, 0x278 or 0x3BC)";
        },
        "auto|1|2|3|0x378|0x278|0x3BC", "port");
}

std::optional<int> parse_port_address(std::string_view text)
{
    const auto number = parse_number(text);
    if (!number) return std::nullopt;
    for (const NamedPort& port : kNamedPorts) {
        if (*number == port.address.front()) return port.address.front();
    }
    return std::nullopt;
}

CLI::Validator port_address()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_port_address(text)) return {};
            return "unknown port address '" + text + "' (use 0x378, 0x278 or 0x3BC)";
        },
        "0x378|0x278|0x3BC", "port address");
}

}  // namespace lptbus::tool
