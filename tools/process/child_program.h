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

struct ProgramEnding {
    int status = kExitNotFound;  // its exit status, or kExitSignalBase + the signal that ended it
    int signal = 0;              // the signal that ended it; 0 when it exited
};

// Runs the program to its end. When it cannot be started: the reason in
// `error`, and the status kExitNotFound.
//
// On POSIX systems the program runs in a process group of its own. SIGINT,
// SIGTERM, SIGHUP and SIGQUIT that reach the tool go on to that group (a
// signal the tool was started ignoring stays ignored, by both), and the
// tool waits on: it has the report to print. While standard input is a
// terminal the tool has in the foreground, the program's group has it
// instead, so that the program can read it and Ctrl-C and Ctrl-Z reach it;
// when the program stops, the tool stops with it and carries on with it.
ProgramEnding run_child(const ChildProgram& program, std::string& error);

}  // namespace lptbus::tool
