// Runs the built lptbus tool as a child process, the way a user does.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"

namespace lptbus::tool::test {

using ToolRun = lptbus::test::ProgramRun;
using lptbus::test::read_file;
using lptbus::test::scratch_file;

// `arguments` after the program name; `input` becomes standard input.
ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input = {});

}  // namespace lptbus::tool::test
