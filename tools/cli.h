// The tool's command line: global options, one command, exit status.
#pragma once

#include "identity_calls.h"

namespace lptbus::tool {

// Parses, opens the backend, gives up root (see privileges.h), runs the
// command; the exit status.
int run_tool(int argc, const char* const* argv);
int run_tool(int argc, const char* const* argv, const IdentityCalls& identity);

}  // namespace lptbus::tool
