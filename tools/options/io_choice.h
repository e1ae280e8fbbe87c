// The --io option: which way the tool takes to a real parallel port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/cli_types.h"

namespace lptbus::tool {

enum class IoWay { Ppdev, Direct, Dll };

struct IoChoice {
    IoWay way = IoWay::Ppdev;
    std::string device;  // ppdev:DEVICE (empty: the kernel's port at the --port address), or dll:NAME
};

// "ppdev", "ppdev:/dev/parport1", "direct" or "dll:inpoutx64.dll"; nullopt for
// anything else.
std::optional<IoChoice> parse_io(std::string_view text);

CLI::Validator io_choice();

}  // namespace lptbus::tool
