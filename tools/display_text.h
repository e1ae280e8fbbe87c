// Text to and from the display. On the command line a code the keyboard has
// no key for is written \xHH (\\ for a backslash); the same form shows codes
// read back that would not print.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lptbus::tool {

// "A\x00B" -> the bytes 'A', 0x00, 'B'; nullopt on a broken escape.
std::optional<std::string> decode_escapes(std::string_view text);

// The inverse, for display: printable ASCII as itself, the rest as \xHH.
std::string encode_escapes(std::string_view bytes);

}  // namespace lptbus::tool
