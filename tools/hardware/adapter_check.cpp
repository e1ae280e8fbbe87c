#include "hardware/adapter_check.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/numbers.h"
#include "lptbus.h"
#include "port/selection.h"

namespace lptbus::tool {

namespace {

std::string port_list(std::span<const int> ports)
{
    std::string text;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0) text += i + 1 == ports.size() ? " or " : ", ";
        text += hex_port(ports[i]);
    }
    return text;
}

}  // namespace

std::optional<AdapterSighting> find_adapter_by_loopback(const PortChoice& choice)
{
    std::array<lptbus_port_report, port::kSearchOrder.size()> reports{};
    const int count = lptbus_probe_ports(choice.selector, reports.data(), static_cast<int>(reports.size()));
    const auto reported = std::min(static_cast<std::size_t>(count), reports.size());
    for (const lptbus_port_report& seen : std::span(reports).first(reported)) {
        if (seen.loopback_set != 0 && seen.loopback_clear != 0) {
            return AdapterSighting{seen.address, seen.status, seen.sda_low != 0, seen.scl_low != 0};
        }
    }
    return std::nullopt;
}

std::string explain_missing_adapter(const PortChoice& choice, const std::string& sole_port)
{
    const auto sighting = find_adapter_by_loopback(choice);
    if (!sighting && !sole_port.empty()) {
        return "no adapter answered on " + sole_port +
               ", the one port ppdev opened: check that the adapter is plugged into that port and powered, or "
               "name another port's device with --io ppdev:/dev/parportN";
    }
    if (!sighting) {
        return "no adapter answered on " + port_list(choice.tried) +
               ": check that it is plugged in and powered, or name its port with --port";
    }
    const std::string where = "the adapter on " + hex_port(sighting->port) + " answers, but ";
    if (sighting->sda_low) {
        return where + "SDA reads low: a slave may be holding the bus; try 'lptbus recover', then 'lptbus selftest'";
    }
    if (sighting->status == 0) {
        return where + "its status register reads 0x00: check the adapter's supply";
    }
    return where + "only on a second look: check the cable, then try again";
}

}  // namespace lptbus::tool
