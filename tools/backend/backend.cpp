#include "backend/backend.h"

#include "backend/hardware_backend.h"
#include "backend/sim_backend.h"
#include "base/errors.h"

namespace lptbus::tool {

std::unique_ptr<Backend> open_backend(const GlobalOptions& options, const std::vector<std::string>& bench_options,
                                      DefaultBackend fallback)
{
    const bool sim = options.sim || (options.io.empty() && fallback == DefaultBackend::Bench);
    if (sim) return open_sim_backend(options);
    if (!bench_options.empty()) {
        throw setup_error(bench_options.front() + " works only on the virtual bench: add --sim");
    }
    return open_hardware_backend(options);
}

}  // namespace lptbus::tool
