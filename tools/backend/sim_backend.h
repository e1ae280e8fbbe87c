// The virtual bench as a backend. The library's console text (the display's
// "TimeOut busy") is passed straight to standard output, as the built-in
// console service would.
#pragma once

#include <memory>

#include "backend/backend.h"

namespace lptbus::tool {

std::unique_ptr<Backend> open_sim_backend(const GlobalOptions& options);

}  // namespace lptbus::tool
