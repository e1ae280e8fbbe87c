// `lptbus sim -- PROGRAM`: unmodified programs built on liblptbus (C, C++,
// ctypes, the Python package) run on a virtual bench, and the report on
// standard error shows what they put on the glass and what looked wrong.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPython = PYTHON_PROGRAM;
#if defined(PYTHON_SKIP_REASON)
constexpr const char* kNoPython = PYTHON_SKIP_REASON;
constexpr const char* kNoPythonPackage = PYTHON_SKIP_REASON;
#elif defined(PACKAGE_SKIP_REASON)
constexpr const char* kNoPython = nullptr;
constexpr const char* kNoPythonPackage = PACKAGE_SKIP_REASON;
#else
constexpr const char* kNoPython = nullptr;
constexpr const char* kNoPythonPackage = nullptr;
#endif
constexpr int kHangGuardMs = 20000;

struct ProgramCase {
    const char* name;
    std::vector<std::string> command;  // after `lptbus sim [options] --`
    std::vector<std::string> bench;    // bench options
    std::vector<const char*> rows;     // what the report's picture shows
};

std::vector<std::string> sim_command(const ProgramCase& c)
{
    std::vector<std::string> arguments{"sim"};
    arguments.insert(arguments.end(), c.bench.begin(), c.bench.end());
    arguments.push_back("--");
    arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    return arguments;
}

class ProgramOnTheBench : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramOnTheBench, RunsUnmodifiedAndTheReportShowsItsText)
{
    const ProgramCase& c = GetParam();
    if (c.command.front() == kPython && kNoPython != nullptr) GTEST_SKIP() << kNoPython;
    const ToolRun run = run_tool(sim_command(c));
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* row : c.rows) EXPECT_THAT(run.err, HasSubstr(row));
    EXPECT_THAT(run.err, HasSubstr("port accesses"));
    EXPECT_THAT(run.err, HasSubstr("standard mode"));
    EXPECT_THAT(run.err, HasSubstr("TimeOut busy: "));
    EXPECT_THAT(run.err, HasSubstr("nothing that looks like a fault of the program"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramOnTheBench,
    ::testing::Values(
        ProgramCase{"ReadmeCExample", {README_C_EXAMPLE}, {"--expanders", "0,3"}, {"|Hello           |"}},
        ProgramCase{"HelloLcdC", {HELLO_LCD_EXAMPLE}, {}, {"|Hello from C    |"}},
        ProgramCase{"HelloCpp",
                    {HELLO_CPP_EXAMPLE},
                    {"--lcd", "0x27:backpack"},
                    {"|Hello from C++  |", "|lptbus streams  |"}},
        ProgramCase{"Ctypes", {kPython, CTYPES_SCRIPT, LPTBUS_LIBRARY}, {}, {"|Hello from ctype|"}}),
    [](const auto& program) { return std::string(program.param.name); });

TEST(SimCommand, APythonProgramFindsThePackageThroughItsPath)
{
    // The package's own liblptbus has no bench library beside it: the tool
    // names the one beside its own.
    if (kNoPythonPackage != nullptr) GTEST_SKIP() << kNoPythonPackage;
    ASSERT_EQ(setenv("PYTHONPATH", PYTHON_PACKAGE_PARENT, 1), 0);
    const ToolRun run = run_tool({"sim", "--geometry", "20x4", "--", kPython, PACKAGE_SCRIPT});
    unsetenv("PYTHONPATH");
    EXPECT_EQ(run.status, 0) << run.err;
    // The classic lcd_write_str writes 16 characters at most.
    EXPECT_THAT(run.err, HasSubstr("|Hello from Pytho    |"));
    EXPECT_THAT(run.err, HasSubstr("nothing that looks like a fault of the program"));
}

TEST(SimCommand, AnAbsentExpanderShowsInTheProgramAndInTheReport)
{
    const ToolRun run = run_tool({"sim", "--absent", "0", "--", HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("adapter on port 0x378"));
    EXPECT_THAT(run.out, Not(HasSubstr("expander 0")));
    EXPECT_THAT(run.err, HasSubstr("|                |"));
    EXPECT_THAT(run.err, HasSubstr("writes to 0x38 (address byte 0x70), where no device answers"));
}

TEST(SimCommand, ABusyDisplayShowsInTheProgramsOutputAndInTheReport)
{
    const ToolRun run = run_tool({"sim", "--display-busy", "--", HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("TimeOut busy\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("TimeOut busy: 0\n")));
    EXPECT_THAT(run.err, HasSubstr("writes while the display was busy"));
}

TEST(SimCommand, NoAdapterMeansTheProgramFindsNone)
{
    const ToolRun run = run_tool({"sim", "--no-adapter", "--", HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("no adapter found"));
}

TEST(SimCommand, TheExitStatusIsTheProgramsOwn)
{
    const ToolRun run = run_tool({"sim", "--", "/bin/sh", "-c", "exit 7"});
    EXPECT_EQ(run.status, 7);
    EXPECT_THAT(run.err, HasSubstr("never reached the bench"));
    EXPECT_EQ(run_tool({"sim", "--", "/no/such/program"}).status, 127);
}

TEST(SimCommand, WritesTheReportAsJsonTheTraceAndTheSvg)
{
    const std::string trace = scratch_file("sim.vcd");
    const std::string svg = scratch_file("sim.svg");
    const ToolRun run = run_tool({"sim", "--report", "json", "--trace", trace, "--svg", svg, "--", HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("{\"picture\": \"+----------------+\\n|Hello from C    |\\n"));
    EXPECT_THAT(run.err, HasSubstr("\"stop_missing\": false"));
    EXPECT_THAT(read_file(trace), HasSubstr("$enddefinitions"));
    EXPECT_THAT(read_file(svg), HasSubstr("<svg"));
}

// A set-uid program must not let its caller choose what it loads: it
// ignores the bench's variables and goes for the machine's port (which
// this user may not open).
TEST(SimCommand, ASetUidCopyIgnoresTheBenchVariable)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a set-uid copy for another user";
    // AddressSanitizer will not run a set-uid program the way it runs others.
    if (kNoPython != nullptr) GTEST_SKIP() << kNoPython;
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("lptbus-setuid-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path plain = folder / "plain";
    const fs::path setuid = folder / "setuid";
    fs::copy_file(HELLO_LCD_EXAMPLE, plain, fs::copy_options::overwrite_existing);
    fs::copy_file(HELLO_LCD_EXAMPLE, setuid, fs::copy_options::overwrite_existing);
    // Owned by daemon, run by nobody: set-uid to an account without port rights.
    ASSERT_EQ(std::system(("chown daemon " + setuid.string() + " && chmod 4755 " + setuid.string() +
                           " && chmod 755 " + plain.string()).c_str()),
              0);
    const auto as_nobody = [](const fs::path& program) {
        return lptbus::test::run_program("/usr/bin/env",
                                         {"LPTBUS_BENCH=--expanders 0", "setpriv", "--reuid=nobody", "--regid=nogroup",
                                          "--clear-groups", program.string()});
    };
    const ToolRun attached = as_nobody(plain);
    const ToolRun ignored = as_nobody(setuid);
    fs::remove_all(folder);
    // The copies load liblptbus from the build tree, which a checkout in a
    // private folder (mode 0700) keeps from nobody.
    if (attached.err.find("error while loading shared libraries") != std::string::npos) {
        GTEST_SKIP() << "nobody cannot reach the build tree's libraries: " << attached.err;
    }

    EXPECT_EQ(attached.status, 0) << attached.err;
    EXPECT_THAT(attached.err, HasSubstr("|Hello from C    |"));
    EXPECT_EQ(ignored.status, 2);
    EXPECT_THAT(ignored.err, HasSubstr("cannot open the parallel port"));
    EXPECT_THAT(ignored.err, Not(HasSubstr("Hello from C")));
}

// --watch on a terminal: a frame for each picture the program shows, each
// drawn over the one before, and the last left standing.
TEST(SimCommand, WatchRedrawsThePictureOnATerminalAndLeavesTheLast)
{
    // The watched program is a script: its interpreter cannot load a
    // sanitized library.
    if (kNoPython != nullptr) GTEST_SKIP() << kNoPython;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(LPTBUS_TOOL, "lptbus", "sim", "--watch", "--", kPython, CTYPES_SCRIPT, LPTBUS_LIBRARY, "3",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen;
    while (true) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, kHangGuardMs) <= 0) break;
        char chunk[512];
        const ssize_t got = read(terminal, chunk, sizeof chunk);
        if (got <= 0) break;
        screen.append(chunk, static_cast<std::size_t>(got));
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;

    const std::string redraw = "F\x1b[J";  // back up over the last frame and clear
    const auto step1 = screen.find("|step 1");
    const auto step2 = screen.find("|step 2");
    const auto step3 = screen.find("|step 3");
    ASSERT_NE(step1, std::string::npos) << screen;
    ASSERT_NE(step2, std::string::npos) << screen;
    ASSERT_NE(step3, std::string::npos) << screen;
    EXPECT_LT(step1, step2);
    EXPECT_LT(step2, step3);
    // Frames after the first are drawn over the one before; after the last
    // nothing is cleared again: the report follows below it.
    EXPECT_NE(screen.find(redraw, step1), std::string::npos);
    EXPECT_EQ(screen.find(redraw, step3), std::string::npos);
    EXPECT_THAT(screen.substr(step3), HasSubstr("port accesses"));
}

TEST(SimCommand, WatchWithoutATerminalDrawsNothing)
{
    const ToolRun run = run_tool({"sim", "--watch", "--", HELLO_LCD_EXAMPLE});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.err, Not(HasSubstr("\x1b[")));
}

}  // namespace
}  // namespace lptbus::tool::test
