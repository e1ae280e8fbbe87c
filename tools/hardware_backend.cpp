#include "hardware_backend.h"

#include <array>
#include <string>
#include <string_view>

#include "errors.h"
#include "io_choice.h"
#include "lptbus.h"
#include "port_choice.h"

namespace lptbus::tool {

namespace {

constexpr std::string_view kTrySim = "to try the tool without a parallel port, run it on the virtual bench with --sim";

struct Way {
    IoWay way;
    std::string_view label;
    int (*open)(int base, const IoChoice& choice);
};

// The ways in, in the order they are tried when --io names none.
constexpr std::array kWays = {
    Way{IoWay::Ppdev, "ppdev",
        [](int base, const IoChoice& choice) {
            return lptbus_open_ppdev(base, choice.device.empty() ? nullptr : choice.device.c_str());
        }},
    Way{IoWay::Direct, "direct I/O", [](int base, const IoChoice&) { return lptbus_open_direct(base); }},
};

class HardwareBackend : public Backend {
public:
    explicit HardwareBackend(std::string_view way) : name_(way) { lptbus_get_platform(&services_); }
    ~HardwareBackend() override { lptbus_close_port(); }
    HardwareBackend(const HardwareBackend&) = delete;
    HardwareBackend& operator=(const HardwareBackend&) = delete;

    std::string_view name() const override { return name_; }
    void plug_in() override { lptbus_set_platform(&services_); }

private:
    std::string name_;
    lptbus_platform services_{};  // as the open installed them
};

// Where the library is to see the port: a named port's address, or 0 for
// auto, which lets the way find the port.
int base_for(const GlobalOptions& options)
{
    const auto port = parse_port(options.port);
    return port && port->tried.size() == 1 ? port->tried.front() : 0;
}

const Way& way_of(IoWay wanted)
{
    for (const Way& way : kWays) {
        if (way.way == wanted) return way;
    }
    return kWays.front();
}

}  // namespace

std::unique_ptr<Backend> open_hardware_backend(const GlobalOptions& options)
{
    const int base = base_for(options);
    if (!options.io.empty()) {
        const IoChoice choice = parse_io(options.io).value_or(IoChoice{});
        const Way& way = way_of(choice.way);
        if (way.open(base, choice) == LPTBUS_OK) return std::make_unique<HardwareBackend>(way.label);
        throw setup_error("cannot open the parallel port through " + std::string(way.label) + ": " +
                          lptbus_port_error() + "\n" + std::string(kTrySim));
    }
    std::string reasons;
    for (const Way& way : kWays) {
        if (way.open(base, IoChoice{}) == LPTBUS_OK) return std::make_unique<HardwareBackend>(way.label);
        reasons += "\n  " + std::string(way.label) + ": " + lptbus_port_error();
    }
    throw setup_error("no parallel port could be opened:" + reasons + "\n" + std::string(kTrySim));
}

}  // namespace lptbus::tool
