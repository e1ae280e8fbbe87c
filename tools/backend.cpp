#include "backend.h"

#include <array>

#include "errors.h"
#include "sim_backend.h"

namespace lptbus::tool {

namespace {

// Hardware backends by the name --io takes. Each entry opens its backend or
// throws a setup error saying why it cannot (no permission, no port driver).
struct HardwareBackend {
    std::string_view name;
    std::unique_ptr<Backend> (*open)(const GlobalOptions& options);
};

// None is built yet: the real port needs an I/O backend of its own.
constexpr std::array<HardwareBackend, 0> kHardwareBackends = {};

std::string hardware_names()
{
    std::string names;
    for (const HardwareBackend& backend : kHardwareBackends) {
        names += names.empty() ? "" : ", ";
        names += backend.name;
    }
    return names.empty() ? std::string("none") : names;
}

std::unique_ptr<Backend> open_hardware(const GlobalOptions& options)
{
    for (const HardwareBackend& backend : kHardwareBackends) {
        if (backend.name == options.io) return backend.open(options);
    }
    throw setup_error("no hardware backend '" + options.io + "' in this build (available: " + hardware_names() +
                      "); to try the tool without a parallel port, run it on the virtual bench with --sim");
}

}  // namespace

std::unique_ptr<Backend> open_backend(const GlobalOptions& options, const std::vector<std::string>& bench_options,
                                      DefaultBackend fallback)
{
    const bool sim = options.sim || (options.io.empty() && fallback == DefaultBackend::Bench);
    if (sim) return open_sim_backend(options);
    if (!bench_options.empty()) {
        throw setup_error(bench_options.front() + " works only on the virtual bench: add --sim");
    }
    if (options.io.empty()) {
        throw setup_error("no backend chosen: add --sim for the virtual bench (e.g. lptbus --sim detect), or --io NAME "
                          "for a real port (hardware backends in this build: " + hardware_names() + ")");
    }
    return open_hardware(options);
}

}  // namespace lptbus::tool
