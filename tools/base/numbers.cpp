#include "base/numbers.h"

#include <cstdio>

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr unsigned kByteMask = 0xFF;

}  // namespace

std::string number_error(std::string_view text, long long low, long long high, const std::string& what)
{
    const auto value = parse_number(text);
    const std::string out_of_range =
        what + " " + std::string(text) + " is out of range " + std::to_string(low) + "-" + std::to_string(high);
    if (!value) {
        // "-1" is a number, only not one this option takes.
        const bool negative = text.starts_with('-') && parse_number(text.substr(1));
        return negative ? out_of_range
                        : what + " '" + std::string(text) + "' is not a number (use decimal or 0x.. hex)";
    }
    if (*value < low || *value > high) return out_of_range;
    return {};
}

CLI::Validator number_in(long long low, long long high, const std::string& what)
{
    const std::string range = std::to_string(low) + "-" + std::to_string(high);
    return CLI::Validator(
        [low, high, what](std::string& text) -> std::string {
            std::string error = number_error(text, low, high, what);
            if (error.empty()) text = std::to_string(*parse_number(text));
            return error;
        },
        range, what);
}

CLI::Validator sub_address_list()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (!text.empty() && parse_sub_address_list(text)) return {};
            return "'" + text + "' is not a list of sub-addresses 0-7 such as 0,3,5";
        },
        "LIST", "sub-address list");
}

std::string hex_byte(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(value) & kByteMask);
    return text;
}

std::string hex_port(int value)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(value));
    return text;
}

}  // namespace lptbus::tool
