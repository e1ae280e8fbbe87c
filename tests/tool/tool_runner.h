// Runs the built lptbus tool as a child process, the way a user does.
#pragma once

#include <string>
#include <vector>

namespace lptbus::tool::test {

struct ToolRun {
    int status = -1;  // exit status
    std::string out;
    std::string err;
};

// `arguments` after the program name; `input` becomes standard input.
ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input = {});

// Writes `text` to a fresh file in the test's scratch folder; its path.
std::string scratch_file(const std::string& name, const std::string& text = {});

std::string read_file(const std::string& path);

}  // namespace lptbus::tool::test
