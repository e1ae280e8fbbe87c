// Where the library's port accesses go. The library reaches the outside
// world only through its platform services; a backend plugs a set of them in
// for as long as it lives. The virtual bench is one backend (--sim); a real
// parallel port is the other, reached through ppdev or direct I/O (--io).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backend/console_sink.h"
#include "options/global_options.h"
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
    // The one port the library reaches through this backend, when it reaches
    // no other ("/dev/parport0 at 0x378" under ppdev); empty otherwise.
    virtual std::string sole_port() const { return {}; }
    // Where the library's console text goes.
    ConsoleSink& console() { return console_; }

private:
    ConsoleSink console_;
};

// Demo-like commands run on the bench when no backend was chosen.
enum class DefaultBackend { None, Bench };

// Builds the backend the options ask for and plugs it in: the bench with
// --sim (or for demo-like commands without --io), else the real port. Throws
// a setup error (exit 2) when it cannot: no port to open, bench options
// without the bench.
std::unique_ptr<Backend> open_backend(const GlobalOptions& options, const std::vector<std::string>& bench_options,
                                      DefaultBackend fallback);

}  // namespace lptbus::tool
