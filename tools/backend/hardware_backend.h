// A real parallel port as a backend, opened through the library's own ways
// in: ppdev (/dev/parportN, for the lp group) and direct I/O (ioperm, for
// root). --io names one; without it the tool tries ppdev, then direct I/O
// where ppdev has no port (never around a port ppdev refuses: busy, or not
// permitted).
#pragma once

#include <memory>

#include "backend/backend.h"
#include "options/global_options.h"

namespace lptbus::tool {

// Opens the port for --port (auto: the first the kernel has at a standard
// address for ppdev, all three standard ports for direct I/O). A setup
// error that says why each way failed, and points to --sim, when none works.
std::unique_ptr<Backend> open_hardware_backend(const GlobalOptions& options);

}  // namespace lptbus::tool
