// Runs a built program as a child process, the way a user does, and keeps
// what it printed and how it ended.
#pragma once

#include <string>
#include <vector>

namespace lptbus::test {

struct ProgramRun {
    int status = -1;  // exit status; -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// `arguments` after the program name; `input` becomes standard input.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = {});

// Writes `text` to a fresh file in the test's scratch folder; its path.
std::string scratch_file(const std::string& name, const std::string& text = {});

std::string read_file(const std::string& path);

}  // namespace lptbus::test
