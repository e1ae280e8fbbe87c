// Where the library's port accesses go. The library reaches the outside
// world only through its platform services; a backend plugs a set of them in
// for as long as it lives. The virtual bench is one backend; hardware
// backends (I/O port access on a real PC) are chosen by name with --io.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "options.h"
#include "sim/bench.h"

namespace lptbus::tool {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;
    // Hands the backend's services to the library (again).
    virtual void plug_in() = 0;
    // The bench behind this backend, or null on real hardware.
    virtual sim::Bench* bench() { return nullptr; }
};

// Demo-like commands run on the bench when no backend was chosen.
enum class DefaultBackend { None, Bench };

// Builds the backend the options ask for and plugs it in. Throws a setup
// error (exit 2) when it cannot: no backend chosen, an unknown or unusable
// hardware backend, bench options without the bench.
std::unique_ptr<Backend> open_backend(const GlobalOptions& options, const std::vector<std::string>& bench_options,
                                      DefaultBackend fallback);

}  // namespace lptbus::tool
