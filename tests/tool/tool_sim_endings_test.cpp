// `lptbus sim --` and the ways a program ends: returning, through _exit, by
// a signal of its own or one sent to the tool, with children forked on
// copies of its bench. Whatever the ending, the report is printed, the
// ending is named, and no process or temporary folder is left behind.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

namespace fs = std::filesystem;

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kHangGuardMs = 20000;
#if defined(SEGV_SKIP_REASON)
constexpr const char* kNoOwnSegv = SEGV_SKIP_REASON;
#else
constexpr const char* kNoOwnSegv = nullptr;
#endif
constexpr const char* kReady = "ready ";  // and the program's process number
constexpr const char* kCtrlC = "\x03";

// TMPDIR for the tool while the test lives: an empty folder of its own, so
// that what the tool leaves behind in it shows.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder() : path_(fs::path(scratch_file("own-tmp-beside")).parent_path() / "own-tmp")
    {
        fs::create_directories(path_);
        const char* before = std::getenv("TMPDIR");
        if (before != nullptr) before_ = before;
        had_before_ = before != nullptr;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~OwnTemporaryFolder()
    {
        if (had_before_) {
            setenv("TMPDIR", before_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

    bool empty() const { return fs::is_empty(path_); }

private:
    fs::path path_;
    std::string before_;
    bool had_before_ = false;
};

// Reads `fd` until `wanted` has come (true) or it closes or stays quiet
// past the hang guard (false); all it read in `text`.
bool read_until(int fd, const std::string& wanted, std::string& text)
{
    while (text.find(wanted) == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kHangGuardMs) <= 0) return false;
        char chunk[512];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) return false;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

// In a child about to run the tool: the signals as an interactive shell
// leaves them, whatever the test itself was started with (a background job
// ignores SIGINT and SIGQUIT, and the tool keeps a signal ignored).
void default_signals()
{
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// ---- A program that ends by itself ------------------------------------------

struct Ending {
    const char* argument;  // for sim_endings: how it ends
    int status;            // the tool's
    const char* told;      // what the tool says of the ending; nullptr: nothing
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.argument;
}

class ProgramEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ProgramEnding, TheReportIsPrintedAndTheEndingNamed)
{
    const Ending& ending = GetParam();
    if (std::string_view(ending.argument) == "SEGV" && kNoOwnSegv != nullptr) GTEST_SKIP() << kNoOwnSegv;
    const OwnTemporaryFolder temporary;
    const ToolRun run = run_tool({"sim", "--", SIM_ENDINGS, ending.argument});
    EXPECT_EQ(run.status, ending.status) << run.err;
    EXPECT_THAT(run.err, HasSubstr("|before the end  |"));
    EXPECT_THAT(run.err, HasSubstr("port accesses"));
    EXPECT_THAT(run.err, Not(HasSubstr("never reached the bench")));
    if (ending.told == nullptr) {
        EXPECT_THAT(run.err, Not(HasSubstr("lptbus sim: ")));
    } else {
        EXPECT_THAT(run.err, HasSubstr(std::string("lptbus sim: ") + ending.told));
    }
    EXPECT_TRUE(temporary.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramEnding,
    ::testing::Values(
        Ending{"exit", 0, nullptr},
        Ending{"_exit", 0,
               "the program ended without its exit handlers (as after _exit); the report above is its bench's last "
               "snapshot, taken "},
        Ending{"KILL", 128 + SIGKILL,
               "the program was killed by SIGKILL; the report above is its bench's last snapshot, taken "},
        Ending{"SEGV", 128 + SIGSEGV,
               "the program was killed by SIGSEGV; its bench wrote the report above as it ended\n"},
        Ending{"ABRT", 128 + SIGABRT,
               "the program was killed by SIGABRT; its bench wrote the report above as it ended\n"},
        Ending{"TERM", 128 + SIGTERM,
               "the program was killed by SIGTERM; its bench wrote the report above as it ended\n"}),
    [](const auto& ending) { return std::string(ending.param.argument[0] == '_' ? "QuickExit" : ending.param.argument); });

TEST(SimEnding, OneThatNeverReachesTheBenchIsToldApartFromOneKilled)
{
    const ToolRun exited = run_tool({"sim", "--", "/bin/sh", "-c", "exit 3"});
    EXPECT_EQ(exited.status, 3);
    EXPECT_THAT(exited.err, HasSubstr("lptbus sim: the program never reached the bench"));
    const ToolRun killed = run_tool({"sim", "--", "/bin/sh", "-c", "kill -KILL $$"});
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_THAT(killed.err, HasSubstr("lptbus sim: the program was killed by SIGKILL before its bench left a report"));
}

// ---- Signals sent to the tool -----------------------------------------------

// The tool runs a program that loops on the bench; once the program says it
// is ready, the tool gets the signal.
struct SentSignal {
    int number;
    const char* name;
};

void PrintTo(const SentSignal& sent, std::ostream* out)
{
    *out << sent.name;
}

class SignalToTheTool : public ::testing::TestWithParam<SentSignal> {};

TEST_P(SignalToTheTool, GoesToTheProgramAndTheReportFollows)
{
    const SentSignal& sent = GetParam();
    const OwnTemporaryFolder temporary;
    const std::string err_file = scratch_file("sim-signal.err");
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        dup2(output[1], STDOUT_FILENO);
        const int err = open(err_file.c_str(), O_WRONLY | O_TRUNC);
        dup2(err, STDERR_FILENO);
        close(output[0]);
        default_signals();
        execl(LPTBUS_TOOL, "lptbus", "sim", "--", SIM_ENDINGS, "loop", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string said;
    const bool ready = read_until(output[0], kReady, said) && read_until(output[0], "\n", said);
    const pid_t program = ready ? static_cast<pid_t>(std::stol(said.substr(said.find(kReady) + std::string_view(kReady).size()))) : 0;
    if (ready) kill(tool, sent.number);
    std::string rest;
    read_until(output[0], "never said", rest);  // to the end of the program's output
    close(output[0]);
    int status = 0;
    waitpid(tool, &status, 0);
    ASSERT_TRUE(ready) << said << read_file(err_file);
    const std::string err = read_file(err_file);

    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sent.number) << err;
    EXPECT_THAT(err, HasSubstr("|looping         |"));
    EXPECT_THAT(err, HasSubstr("port accesses"));
    EXPECT_THAT(err, HasSubstr(std::string("lptbus sim: the program was killed by ") + sent.name +
                               "; its bench wrote the report above as it ended\n"));
    // The program and its group are gone, and so is the tool's folder.
    EXPECT_EQ(kill(program, 0), -1);
    EXPECT_EQ(kill(-program, 0), -1);
    EXPECT_TRUE(temporary.empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalToTheTool,
                         ::testing::Values(SentSignal{SIGTERM, "SIGTERM"}, SentSignal{SIGHUP, "SIGHUP"},
                                           SentSignal{SIGINT, "SIGINT"}, SentSignal{SIGQUIT, "SIGQUIT"}),
                         [](const auto& sent) { return std::string(sent.param.name); });

// Ctrl-C on the terminal: the program's group has the terminal while it
// runs, so the interrupt reaches it, once; the tool takes the terminal back
// and prints the report.
TEST(SimTerminal, CtrlCEndsTheProgramOnceAndTheReportFollows)
{
    int terminal = -1;
    const pid_t tool = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        default_signals();
        execl(LPTBUS_TOOL, "lptbus", "sim", "--", SIM_ENDINGS, "loop", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen;
    const bool ready = read_until(terminal, "ready", screen);
    const bool interrupted = ready && write(terminal, kCtrlC, 1) == 1;
    read_until(terminal, "never said", screen);
    close(terminal);
    int status = 0;
    waitpid(tool, &status, 0);
    ASSERT_TRUE(interrupted) << screen;
    ASSERT_TRUE(WIFEXITED(status)) << screen;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT) << screen;
    EXPECT_THAT(screen, HasSubstr("|looping         |"));
    EXPECT_THAT(screen, HasSubstr("the program was killed by SIGINT; its bench wrote the report above as it ended"));
}

// ---- Other processes on a bench ---------------------------------------------

struct OtherProcess {
    const char* name;
    std::vector<std::string> command;
    const char* shown;  // on the glass in the report
    const char* note;   // the line about the other process
};

void PrintTo(const OtherProcess& other, std::ostream* out)
{
    *out << other.name;
}

class OtherProcesses : public ::testing::TestWithParam<OtherProcess> {};

TEST_P(OtherProcesses, AreNamedBesideTheReportOfTheFirst)
{
    const OtherProcess& other = GetParam();
    std::vector<std::string> arguments{"sim", "--"};
    arguments.insert(arguments.end(), other.command.begin(), other.command.end());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr(other.shown));
    EXPECT_THAT(run.err, HasSubstr(std::string("lptbus sim: process ")));
    EXPECT_THAT(run.err, HasSubstr(other.note));
    EXPECT_THAT(run.err, Not(HasSubstr("|child")));
}

INSTANTIATE_TEST_SUITE_P(
    Processes, OtherProcesses,
    ::testing::Values(
        // The child's writes went to its copy of the bench: its text is not
        // on the report's glass, and the report says so.
        OtherProcess{"ForkedChild",
                     {SIM_ENDINGS, "fork"},
                     "|parent          |",
                     ", ran on a copy of its bench: its "},
        OtherProcess{"LaterProgram",
                     {"/bin/sh", "-c", std::string(HELLO_LCD_EXAMPLE) + " && " + HELLO_LCD_EXAMPLE},
                     "|Hello from C    |",
                     ", another program of the run, ran on a bench of its own: its 25676 port accesses are in no "
                     "report\n"}),
    [](const auto& other) { return std::string(other.param.name); });

}  // namespace
}  // namespace lptbus::tool::test
