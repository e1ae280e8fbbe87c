// Starting another program and waiting for it: `lptbus sim --` runs the
// user's program with a few variables added to its environment.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lptbus::tool {

using EnvironmentVariable = std::pair<std::string, std::string>;

struct ChildProgram {
    std::vector<std::string> command;                // the program (searched in PATH) and its arguments
    std::vector<EnvironmentVariable> environment;    // added to the tool's own
    std::function<void()> while_running;             // called every `period` while it runs, if set
    std::chrono::milliseconds period{50};
};

// Exit statuses the tool gives for a program it could not run, as shells do.
inline constexpr int kExitNotFound = 127;
inline constexpr int kExitSignalBase = 128;  // + the signal that ended the program

// Runs the program to its end and returns its exit status (a signal that
// ended it as kExitSignalBase + signal). When it cannot be started: the
// reason in `error` and kExitNotFound. Interrupts from the terminal go to
// the program; the tool waits on.
int run_child(const ChildProgram& program, std::string& error);

}  // namespace lptbus::tool
