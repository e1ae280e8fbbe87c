#include "options/io_choice.h"

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr std::string_view kPpdev = "ppdev";
constexpr std::string_view kPpdevDevice = "ppdev:";
constexpr std::string_view kDirect = "direct";
constexpr std::string_view kDll = "dll:";

}  // namespace

std::optional<IoChoice> parse_io(std::string_view text)
{
    if (text == kPpdev) return IoChoice{IoWay::Ppdev, {}};
    if (text == kDirect) return IoChoice{IoWay::Direct, {}};
    if (text.starts_with(kPpdevDevice) && text.size() > kPpdevDevice.size()) {
        return IoChoice{IoWay::Ppdev, std::string(text.substr(kPpdevDevice.size()))};
    }
    if (text.starts_with(kDll) && text.size() > kDll.size()) {
        return IoChoice{IoWay::Dll, std::string(text.substr(kDll.size()))};
    }
    return std::nullopt;
}

CLI::Validator io_choice()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_io(text)) return {};
            return "unknown way to the port '" + text + "' (use ppdev, ppdev:DEVICE, direct or dll:NAME)";
        },
        "ppdev[:DEVICE]|direct|dll:NAME", "I/O way");
}

}  // namespace lptbus::tool
