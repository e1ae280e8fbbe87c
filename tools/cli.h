// The tool's command line: global options, one command, exit status.
#pragma once

namespace lptbus::tool {

// Parses, opens the backend, runs the command; the exit status.
int run_tool(int argc, const char* const* argv);

}  // namespace lptbus::tool
