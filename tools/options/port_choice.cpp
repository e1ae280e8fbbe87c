#include "options/port_choice.h"

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "port/selection.h"

namespace lptbus::tool {

std::string PortChoice::name() const
{
    return searches() ? std::string("auto") : hex_port(tried.front());
}

bool PortChoice::searches() const
{
    return selector == port::kSelectorSearch;
}

std::optional<PortChoice> parse_port(std::string_view text)
{
    if (text == "auto") return PortChoice{port::kSelectorSearch, port::candidates(port::kSelectorSearch)};
    const auto number = parse_number(text);
    if (!number) return std::nullopt;
    for (const port::NamedPort& named : port::kNamedPorts) {
        if (*number == named.selector || *number == named.address) {
            return PortChoice{named.selector, port::candidates(named.selector)};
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

std::optional<PortChoice> parse_bus(std::string_view text)
{
    if (text == "auto") return std::nullopt;
    return parse_port(text);
}

std::string bus_names()
{
    std::string names;
    for (std::size_t i = 0; i < port::kNamedPorts.size(); ++i) {
        const port::NamedPort& named = port::kNamedPorts[i];
        if (i > 0) names += i + 1 == port::kNamedPorts.size() ? " and " : ", ";
        names += std::to_string(named.selector) + " (" + hex_port(named.address) + ")";
    }
    return names;
}

std::string bus_error(std::string_view text)
{
    if (parse_bus(text)) return {};
    return "bus " + std::string(text) + " is no parallel port: lptbus's buses are its ports, numbered as --port "
           "numbers them: " + bus_names();
}

CLI::Validator bus_number()
{
    return CLI::Validator([](const std::string& text) { return bus_error(text); }, "1|2|3", "bus");
}

std::optional<int> parse_port_address(std::string_view text)
{
    const auto number = parse_number(text);
    if (!number) return std::nullopt;
    for (const port::NamedPort& named : port::kNamedPorts) {
        if (*number == named.address) return named.address;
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
