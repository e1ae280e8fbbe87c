#include "session/child_program.h"

#include <cerrno>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#  include <process.h>
#  include <stdlib.h>
#  include <windows.h>
#else
#  include <csignal>
#  include <spawn.h>
#  include <sys/wait.h>
#  include <unistd.h>
extern char** environ;
#endif

namespace lptbus::tool {

#if defined(_WIN32)

namespace {

// One argument as the C runtime of the child splits its command line back.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

}  // namespace

int run_child(const ChildProgram& program, std::string& error)
{
    for (const auto& [name, value] : program.environment) _putenv_s(name.c_str(), value.c_str());
    std::vector<std::string> arguments;
    for (const std::string& word : program.command) arguments.push_back(quoted(word));
    std::vector<const char*> argv;
    for (const std::string& word : arguments) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const intptr_t handle = _spawnvp(_P_NOWAIT, program.command.front().c_str(), argv.data());
    if (handle == -1) {
        error = program.command.front() + ": " + std::strerror(errno);
        return kExitNotFound;
    }
    const auto process = reinterpret_cast<HANDLE>(handle);
    const auto period = static_cast<DWORD>(program.period.count());
    while (WaitForSingleObject(process, program.while_running ? period : INFINITE) == WAIT_TIMEOUT) {
        program.while_running();
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return static_cast<int>(status);
}

#else

namespace {

// The tool lets a Ctrl-C or Ctrl-\ from the terminal end the program, not
// itself: it still has the report to print.
class TerminalSignalsIgnored {
public:
    TerminalSignalsIgnored()
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &interrupt_);
        sigaction(SIGQUIT, &ignore, &quit_);
    }
    ~TerminalSignalsIgnored()
    {
        sigaction(SIGINT, &interrupt_, nullptr);
        sigaction(SIGQUIT, &quit_, nullptr);
    }
    TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
    TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

private:
    struct sigaction interrupt_{};
    struct sigaction quit_{};
};

std::vector<std::string> environment_with(const std::vector<EnvironmentVariable>& added)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& variable : added) replaced = replaced || text.starts_with(variable.first + "=");
        if (!replaced) entries.push_back(text);
    }
    for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> list;
    for (std::string& word : words) list.push_back(word.data());
    list.push_back(nullptr);
    return list;
}

int exit_status(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return kExitSignalBase + WTERMSIG(status);
    return kExitNotFound;
}

}  // namespace

int run_child(const ChildProgram& program, std::string& error)
{
    std::vector<std::string> arguments = program.command;
    std::vector<std::string> environment = environment_with(program.environment);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);

    const TerminalSignalsIgnored ignored;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = program.command.front() + ": " + std::strerror(failed);
        return kExitNotFound;
    }

    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, program.while_running ? WNOHANG : 0);
        if (done == child) return exit_status(status);
        if (done < 0 && errno != EINTR) {
            error = std::string("waiting for the program: ") + std::strerror(errno);
            return kExitNotFound;
        }
        if (done == 0) {
            program.while_running();
            std::this_thread::sleep_for(program.period);
        }
    }
}

#endif

}  // namespace lptbus::tool
