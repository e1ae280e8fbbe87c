// Numbers on the command line: hex (0x..) or decimal, checked against a range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/cli_types.h"

#include "sim/options/bench_options.h"

namespace lptbus::tool {

// Numbers and sub-address lists read as the bench reads its own options:
// "0x3BC", "0X3bc" or "956"; "0,3,5" as a mask of sub-addresses.
using sim::parse_number;
using sim::parse_sub_address_list;

// Why `text` is no number in [low, high]: "value 300 is out of range 0-255",
// "value 'x' is not a number (use decimal or 0x.. hex)"; empty when it is one.
std::string number_error(std::string_view text, long long low, long long high, const std::string& what);

// A CLI11 transform: accepts a number in [low, high] and hands it on in
// decimal, so the option can bind to an integer. `what` names it in errors,
// e.g. "sub-address 9 is out of range 0-7".
CLI::Validator number_in(long long low, long long high, const std::string& what);

// A CLI11 check for parse_sub_address_list.
CLI::Validator sub_address_list();

// Bytes in the i2c-tools' lower case; ports as their addresses are written (0x3BC).
std::string hex_byte(int value);  // "0x7a"
std::string hex_port(int value);  // "0x378", "0x3BC"

}  // namespace lptbus::tool
