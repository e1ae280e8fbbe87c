// A second look at ports on which init_iic found no adapter. The library's
// probe refuses a port whose SDA reads low, which is also the state of a bus
// that a stuck slave holds: to tell the two apart, and to recover such a bus,
// this check asks only for the adapter's SELECT loop-back.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace lptbus::tool {

struct AdapterSighting {
    int port = 0;    // base address
    int status = 0;  // status byte with the loop-back clear
    bool sda_low() const;
    bool scl_low() const;
};

// The first of `ports` whose loop-back follows a set and a clear. Uses the
// library's raw port access only, and releases both bus lines of every port
// it looks at. `delay` is the settle time in port reads.
std::optional<AdapterSighting> find_adapter_by_loopback(std::span<const int> ports, int delay);

// Why init_iic found nothing on `ports`, and what to do about it.
std::string explain_missing_adapter(std::span<const int> ports, int delay);

}  // namespace lptbus::tool
