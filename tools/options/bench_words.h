// The bench options of the command line as words in the tool's own option
// syntax: what the bench library reads (sim/options/bench_options.h), both for the
// tool's --sim bench and for a program started under `lptbus sim --`.
#pragma once

#include <string>

#include "options/global_options.h"

namespace lptbus::tool {

// e.g. "--access-ns 1000 --expanders 0 --adapter-port 0x378 --geometry 16x2 --lcd 0x38:classic --display-busy"
std::string bench_words(const GlobalOptions& options);

}  // namespace lptbus::tool
