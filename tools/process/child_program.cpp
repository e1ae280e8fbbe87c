#include "process/child_program.h"

#include <array>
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
#  include <termios.h>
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

ProgramEnding run_child(const ChildProgram& program, std::string& error)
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
        return {};
    }
    const auto process = reinterpret_cast<HANDLE>(handle);
    const auto period = static_cast<DWORD>(program.period.count());
    while (WaitForSingleObject(process, program.while_running ? period : INFINITE) == WAIT_TIMEOUT) {
        program.while_running();
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return {static_cast<int>(status), 0};
}

#else

namespace {

constexpr std::array kPassedSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The program's process group while it runs; 0 before and after.
volatile std::sig_atomic_t program_group = 0;

extern "C" void pass_on(int signal_number)
{
    const int saved = errno;
    if (program_group > 0) ::kill(-static_cast<pid_t>(program_group), signal_number);
    errno = saved;
}

// While the program runs, a signal that would end the tool goes to the
// program's group instead: the tool still has the report to print.
class SignalsPassedOn {
public:
    SignalsPassedOn()
    {
        struct sigaction pass {};
        pass.sa_handler = pass_on;
        sigemptyset(&pass.sa_mask);
        pass.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kPassedSignals.size(); ++i) {
            sigaction(kPassedSignals[i], nullptr, &before_[i]);
            // Ignored by whoever started the tool: ignored by the program too.
            if (before_[i].sa_handler != SIG_IGN) sigaction(kPassedSignals[i], &pass, nullptr);
        }
    }
    ~SignalsPassedOn()
    {
        for (std::size_t i = 0; i < kPassedSignals.size(); ++i) sigaction(kPassedSignals[i], &before_[i], nullptr);
        program_group = 0;
    }
    SignalsPassedOn(const SignalsPassedOn&) = delete;
    SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

private:
    std::array<struct sigaction, kPassedSignals.size()> before_{};
};

// The terminal on standard input, handed to the program's group while the
// tool has it in the foreground, and taken back.
class Terminal {
public:
    bool in_foreground() const { return ::isatty(STDIN_FILENO) != 0 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

    void hand_to(pid_t group)
    {
        if (!in_foreground()) return;
        set_foreground(group);
        handed_ = true;
    }

    void take_back()
    {
        if (!handed_) return;
        set_foreground(::getpgrp());
        handed_ = false;
    }

    bool handed() const { return handed_; }

    ~Terminal() { take_back(); }

private:
    // A process not in the foreground that sets it gets SIGTTOU, unless blocked.
    static void set_foreground(pid_t group)
    {
        sigset_t stop_signal{};
        sigset_t before{};
        sigemptyset(&stop_signal);
        sigaddset(&stop_signal, SIGTTOU);
        sigprocmask(SIG_BLOCK, &stop_signal, &before);
        ::tcsetpgrp(STDIN_FILENO, group);
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }

    bool handed_ = false;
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

ProgramEnding ending_of(int status)
{
    if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status)) return {kExitSignalBase + WTERMSIG(status), WTERMSIG(status)};
    return {};
}

// The program stopped. Stopped for reading or setting the terminal before
// the tool handed it over: handed over, it goes on. Else (Ctrl-Z, a stop
// signal) the tool stops too, as the shell's job, and both go on together.
void carry_on_after_stop(pid_t child, int stop_signal, Terminal& terminal)
{
    const bool wanted_terminal = stop_signal == SIGTTIN || stop_signal == SIGTTOU;
    if (!(wanted_terminal && terminal.in_foreground())) {
        terminal.take_back();
        ::kill(::getpid(), SIGSTOP);
    }
    terminal.hand_to(child);
    ::kill(-child, SIGCONT);
}

}  // namespace

ProgramEnding run_child(const ChildProgram& program, std::string& error)
{
    std::vector<std::string> arguments = program.command;
    std::vector<std::string> environment = environment_with(program.environment);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);

    const SignalsPassedOn passed_on;
    // Held back until the program's group is known, then passed on; the
    // program starts with the tool's own mask.
    sigset_t held{};
    sigset_t before{};
    sigemptyset(&held);
    for (const int signal_number : kPassedSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, numbered after it
    posix_spawnattr_setsigmask(&attributes, &before);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (failed == 0) program_group = child;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (failed != 0) {
        error = program.command.front() + ": " + std::strerror(failed);
        return {};
    }
    Terminal terminal;
    terminal.hand_to(child);

    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, WUNTRACED | (program.while_running ? WNOHANG : 0));
        if (done == child && WIFSTOPPED(status)) {
            carry_on_after_stop(child, WSTOPSIG(status), terminal);
        } else if (done == child) {
            return ending_of(status);
        } else if (done < 0 && errno != EINTR) {
            error = std::string("waiting for the program: ") + std::strerror(errno);
            return {};
        } else if (done == 0) {
            program.while_running();
            std::this_thread::sleep_for(program.period);
        }
    }
}

#endif

}  // namespace lptbus::tool
