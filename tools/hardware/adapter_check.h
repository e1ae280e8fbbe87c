// A second look at ports on which init_iic found no adapter. The library's
// probe refuses a port whose SDA reads low, which is also the state of a bus
// that a stuck slave holds: to tell the two apart, and to recover such a bus,
// the tool asks the library what its probe sees on each port and looks for
// the adapter's SELECT loop-back alone.
#pragma once

#include <optional>
#include <string>

#include "options/port_choice.h"

namespace lptbus::tool {

struct AdapterSighting {
    int port = 0;    // base address
    int status = 0;  // status byte with both lines released
    bool sda_low = false;
    bool scl_low = false;
};

// The first of the choice's ports whose loop-back follows a set and a clear.
// Releases both bus lines of every port it looks at; the settle time is the
// library's port delay.
std::optional<AdapterSighting> find_adapter_by_loopback(const PortChoice& choice);

// Why init_iic found nothing on the choice's ports, and what to do about it.
// `sole_port` names the one port the library reaches, when it reaches no
// other (ppdev): then that port is the one to check.
std::string explain_missing_adapter(const PortChoice& choice, const std::string& sole_port);

}  // namespace lptbus::tool
