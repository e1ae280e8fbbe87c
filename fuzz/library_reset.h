// Puts every piece of the library's process-wide state back as it is at
// load, so that each fuzz input runs alone and every finding reproduces from
// its own bytes.
#pragma once

namespace lptbus::fuzz {

void reset_library();

}  // namespace lptbus::fuzz
