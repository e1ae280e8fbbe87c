#include "backend/hardware_backend.h"

#include <array>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "lptbus.h"
#include "options/io_choice.h"
#include "options/port_choice.h"

namespace lptbus::tool {

namespace {

constexpr std::string_view kTrySim = "to try the tool without a parallel port, run it on the virtual bench with --sim";

struct Way {
    IoWay way;
    std::string_view label;
    int (*open)(int base, const IoChoice& choice);
};

// The device or DLL that --io names, or null for the library's own choice.
const char* named(const IoChoice& choice)
{
    return choice.device.empty() ? nullptr : choice.device.c_str();
}

constexpr Way kPpdev{IoWay::Ppdev, "ppdev",
                     [](int base, const IoChoice& choice) { return lptbus_open_ppdev(base, named(choice)); }};
constexpr Way kDirect{IoWay::Direct, "direct I/O", [](int base, const IoChoice&) { return lptbus_open_direct(base); }};
// A Windows port-driver DLL: the one --io dll:NAME names, or the library's
// search (LPTBUS_PORT_DRIVER, then the standard inpout DLL).
constexpr Way kDriverDll{IoWay::Dll, "port-driver DLL",
                         [](int base, const IoChoice& choice) { return lptbus_open_driver_dll(base, named(choice)); }};

// The ways in, in the order they are tried when --io names none.
#if defined(_WIN32)
constexpr std::array kWays = {kDriverDll};
#else
constexpr std::array kWays = {kPpdev, kDirect};
#endif

class HardwareBackend : public Backend {
public:
    explicit HardwareBackend(const Way& way) : name_(way.label)
    {
        // ppdev reaches the port it opened and no other.
        if (way.way == IoWay::Ppdev) sole_port_ = lptbus_port_name();
        // The port services as the open installed them, with the console
        // text turned to the tool's sink.
        lptbus_get_platform(&opened_);
        services_ = opened_;
        services_.context = this;
        services_.port_read = [](void* self, int address) {
            const lptbus_platform& opened = opened_of(self);
            return opened.port_read(opened.context, address);
        };
        services_.port_write = [](void* self, int address, int value) {
            const lptbus_platform& opened = opened_of(self);
            opened.port_write(opened.context, address, value);
        };
        services_.sleep_ms = [](void* self, int milliseconds) {
            const lptbus_platform& opened = opened_of(self);
            opened.sleep_ms(opened.context, milliseconds);
        };
        services_.console_write = [](void* self, const char* text) {
            static_cast<HardwareBackend*>(self)->console().write(text);
        };
        plug_in();
    }
    ~HardwareBackend() override { lptbus_close_port(); }
    HardwareBackend(const HardwareBackend&) = delete;
    HardwareBackend& operator=(const HardwareBackend&) = delete;

    std::string_view name() const override { return name_; }
    void plug_in() override { lptbus_set_platform(&services_); }
    std::string sole_port() const override { return sole_port_; }

private:
    static const lptbus_platform& opened_of(void* self) { return static_cast<HardwareBackend*>(self)->opened_; }

    std::string name_;
    std::string sole_port_;
    lptbus_platform opened_{};    // as the open installed them
    lptbus_platform services_{};  // the same, with the console turned to the sink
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
    switch (wanted) {
    case IoWay::Ppdev: break;
    case IoWay::Direct: return kDirect;
    case IoWay::Dll: return kDriverDll;
    }
    return kPpdev;
}

// The way has no port to offer at all (no driver, no device for the
// address, or no such way on this system), rather than refusing one.
bool no_port_through(int result)
{
    return result == LPTBUS_ERROR_NO_DEVICE || result == LPTBUS_ERROR_UNSUPPORTED;
}

ToolError refused_through(const Way& way)
{
    return setup_error("cannot open the parallel port through " + std::string(way.label) + ": " +
                       lptbus_port_error() + "\n" + std::string(kTrySim));
}

}  // namespace

std::unique_ptr<Backend> open_hardware_backend(const GlobalOptions& options)
{
    const int base = base_for(options);
    if (!options.io.empty()) {
        const IoChoice choice = parse_io(options.io).value_or(IoChoice{});
        // The library's message names the DLL and says why it did not serve.
        if (choice.way == IoWay::Dll) {
            if (kDriverDll.open(base, choice) == LPTBUS_OK) return std::make_unique<HardwareBackend>(kDriverDll);
            throw setup_error(lptbus_port_error() + ("\n" + std::string(kTrySim)));
        }
        const Way& way = way_of(choice.way);
        if (way.open(base, choice) == LPTBUS_OK) return std::make_unique<HardwareBackend>(way);
        throw refused_through(way);
    }
    std::string reasons;
    for (const Way& way : kWays) {
        const int result = way.open(base, IoChoice{});
        if (result == LPTBUS_OK) return std::make_unique<HardwareBackend>(way);
        // A port that ppdev has but refuses (another program or the printer
        // driver holds it, or the user may not use it) is not taken by going
        // around ppdev: the next way is tried only where ppdev has no port.
        if (way.way == IoWay::Ppdev && !no_port_through(result)) throw refused_through(way);
        reasons += "\n  " + std::string(way.label) + ": " + lptbus_port_error();
    }
    throw setup_error("no parallel port could be opened:" + reasons + "\n" + std::string(kTrySim));
}

}  // namespace lptbus::tool
