#include "cli/numbers.h"

#include <charconv>
#include <cstdio>

#include "bus/expander_address.h"

namespace lptbus::tool {

namespace {

constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;
constexpr unsigned kByteMask = 0xFF;

}  // namespace

std::optional<long long> parse_number(std::string_view text)
{
    int base = kDecimalBase;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = kHexBase;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

CLI::Validator number_in(long long low, long long high, const std::string& what)
{
    const std::string range = std::to_string(low) + "-" + std::to_string(high);
    return CLI::Validator(
        [low, high, what, range](std::string& text) -> std::string {
            const auto value = parse_number(text);
            const std::string out_of_range = what + " " + text + " is out of range " + range;
            if (!value) {
                // "-1" is a number, only not one this option takes.
                const bool negative = text.starts_with('-') && parse_number(text.substr(1));
                return negative ? out_of_range : what + " '" + text + "' is not a number (use decimal or 0x.. hex)";
            }
            if (*value < low || *value > high) return out_of_range;
            text = std::to_string(*value);
            return {};
        },
        range, what);
}

std::optional<std::uint8_t> parse_sub_address_list(std::string_view text)
{
    unsigned mask = 0;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto item = parse_number(text.substr(0, comma));
        if (!item || *item >= kSubAddressCount) return std::nullopt;
        mask |= 1u << *item;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return std::nullopt;
    }
    return static_cast<std::uint8_t>(mask);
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
