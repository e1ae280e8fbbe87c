#include "adapter_check.h"

#include "adapter_bits.h"
#include "numbers.h"
#include "raw_port.h"

namespace lptbus::tool {

using namespace adapter;

namespace {

// Loop-back settle time: the library waits two delays after each change.
constexpr int kSettleDelays = 2;

int status_after(int port, int control, int delay)
{
    raw::write_control(port, control);
    raw::wait(port, kSettleDelays * delay);
    return raw::status(port);
}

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

bool AdapterSighting::sda_low() const
{
    return (status & kStatusSdaLow) != 0;
}

bool AdapterSighting::scl_low() const
{
    return (status & kStatusSclLow) != 0;
}

std::optional<AdapterSighting> find_adapter_by_loopback(std::span<const int> ports, int delay)
{
    for (const int port : ports) {
        raw::write_data(port, kDataReleased);
        const bool follows_set = (status_after(port, kControlLoopbackSet, delay) & kStatusLoopback) != 0;
        const int status = status_after(port, kControlIdle, delay);
        const bool follows_clear = (status & kStatusLoopback) == 0;
        if (follows_set && follows_clear) return AdapterSighting{port, status};
    }
    return std::nullopt;
}

std::string explain_missing_adapter(std::span<const int> ports, int delay)
{
    const auto sighting = find_adapter_by_loopback(ports, delay);
    if (!sighting) {
        return "no adapter answered on " + port_list(ports) +
               ": check that it is plugged in and powered, or name its port with --port";
    }
    const std::string where = "the adapter on " + hex_port(sighting->port) + " answers, but ";
    if (sighting->sda_low()) {
        return where + "SDA reads low: a slave may be holding the bus; try 'lptbus recover', then 'lptbus selftest'";
    }
    if (sighting->status == 0) {
        return where + "its status register reads 0x00: check the adapter's supply";
    }
    return where + "only on a second look: check the cable, then try again";
}

}  // namespace lptbus::tool
