// Exit statuses and what the tool says on standard error when it cannot work.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

struct Refusal {
    std::vector<std::string> arguments;
    int status;
    const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    for (const std::string& argument : refusal.arguments) *out << argument << ' ';
}

class ToolRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ToolRefusal, ExitsWithItsStatusAndSaysWhy)
{
#if defined(_WIN32)
    for (const std::string& argument : GetParam().arguments) {
        if (argument.starts_with("/dev/") || argument == "/nonexistent/script") {
            GTEST_SKIP() << argument << " is a Linux path";
        }
    }
#endif
    const ToolRun run = run_tool(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_THAT(run.err, ::testing::HasSubstr(GetParam().message));
    EXPECT_EQ(run.err.rfind("lptbus: ", 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolRefusal,
    ::testing::Values(
        // A device that does not answer: 1.
        Refusal{{"--sim", "get", "5"}, 1, "no expander answered at sub-address 5 (0x7A)"},
        Refusal{{"--sim", "--nack-data", "0", "set", "0", "0x08"}, 1, "did not acknowledge 0x08"},
        Refusal{{"--sim", "--absent", "0", "lcd", "init"}, 1, "the display's expander at sub-address 0 (0x70)"},
        Refusal{{"--sim", "--display-busy", "lcd", "address"}, 1, "the display stayed busy"},
        Refusal{{"--sim", "--display-busy", "lcd", "read"}, 1, "cannot read the display at 0x00: the display stayed"},
        Refusal{{"--sim", "--nack-data", "0", "lcd", "read"}, 1,
                "cannot read the display at 0x00: the display's expander at sub-address 0 (0x70) answers its "
                "address but does not acknowledge data"},
        Refusal{{"--sim", "--nack-data", "0", "lcd", "init"}, 1,
                "the display did not initialise: the display's expander at sub-address 0 (0x70) answers its "
                "address but does not acknowledge data"},
        Refusal{{"--sim", "--display-busy", "lcd", "init"}, 1, "the display did not initialise: the display stayed"},
        Refusal{{"--sim", "--absent", "0", "detect"}, 1, "no expander answered on port 0x378"},
        // No adapter: 2.
        Refusal{{"--sim", "--no-adapter", "detect"}, 2, "no adapter answered on 0x278, 0x3BC or 0x378"},
        Refusal{{"--sim", "--port", "0x278", "detect"}, 2, "no adapter answered on 0x278:"},
        Refusal{{"--sim", "--broken-loopback", "get", "0"}, 2, "no adapter answered"},
        // Bench options without the bench: 2, before any port is opened.
        Refusal{{"--expanders", "0,3", "detect"}, 2, "--expanders works only on the virtual bench: add --sim"},
        Refusal{{"--io", "ppdev", "--access-ns", "500", "detect"}, 2, "--access-ns works only on the virtual bench"},
        Refusal{{"--io", "direct", "--scl-stuck-low", "selftest"}, 2, "--scl-stuck-low works only on the virtual"},
        Refusal{{"--io", "direct", "--trace", "x.vcd", "demo"}, 2, "--trace works only on the virtual bench"},
        Refusal{{"--io", "parport0", "detect"}, 2, "unknown way to the port 'parport0' (use ppdev, ppdev:DEVICE"},
        Refusal{{"--sim", "--io", "direct", "detect"}, 2, "--sim excludes --io"},
        // Bad arguments: 2.
        Refusal{{"--sim", "get", "9"}, 2, "sub-address 9 is out of range 0-7"},
        Refusal{{"--sim", "set", "3", "300"}, 2, "value 300 is out of range 0-255"},
        Refusal{{"--sim", "set", "3", "0xZZ"}, 2, "value '0xZZ' is not a number"},
        Refusal{{"--sim", "--delay", "-1", "get", "0"}, 2, "delay -1 is out of range 0-8000"},
        Refusal{{"--sim", "--geometry", "17x3", "detect"}, 2, "unknown geometry '17x3'"},
        Refusal{{"--sim", "--port", "0x3BD", "detect"}, 2, "unknown port '0x3BD'"},
        Refusal{{"--sim", "lcd", "print", "x", "--row", "2"}, 2, "row 2 is outside the 16x2 display (rows 0-1)"},
        Refusal{{"--sim", "--geometry", "20x4", "lcd", "print", "x", "--col", "20"}, 2,
                "column 20 is outside the 20x4 display"},
        Refusal{{"--sim", "lcd", "print", "bad \\x4"}, 2, "has a broken escape"},
        Refusal{{"--sim", "lcd", "read", "0x70", "20"}, 2, "runs past the last display address"},
        Refusal{{"--sim", "frobnicate"}, 2, "unknown command 'frobnicate': use one of detect, get"},
        Refusal{{"--sim", "lcd", "frobnicate"}, 2, "'frobnicate' is not a command of 'lcd': use one of init"},
        Refusal{{"--sim", "lcd"}, 2, "'lcd' needs a command: one of init, print"},
        Refusal{{"--sim"}, 2, "a command (see 'lptbus --help') is required"},
        // Scripts that cannot be read: 2.
        Refusal{{"--sim", "run", "/nonexistent/script"}, 2,
                "cannot read the script '/nonexistent/script': No such file or directory"},
        Refusal{{"--sim", "run", "."}, 2, "cannot read the script '.': Is a directory"},
        Refusal{{"--sim", "run", "/dev/zero"}, 2,
                "cannot read the script '/dev/zero': line 1 is longer than 4096 characters"},
        // Files the tool writes: the system's reason, 2.
        Refusal{{"--sim", "--trace", "/dev/full", "get", "0"}, 2,
                "cannot write the trace file '/dev/full': No space left on device"},
        Refusal{{"--sim", "--trace", "/nonexistent/t.vcd", "get", "0"}, 2, "No such file or directory"},
        Refusal{{"--sim", "lcd", "show", "--svg", "/dev/full"}, 2,
                "cannot write the picture '/dev/full': No space left on device"},
        Refusal{{"--sim", "--trace", "", "get", "0"}, 2, "the trace file needs a file name"},
        Refusal{{"--sim", "lcd", "show", "--svg", ""}, 2, "the picture needs a file name"}));

TEST(ToolHelp, IsNotAnError)
{
    const ToolRun run = run_tool({"lcd", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, ::testing::HasSubstr("backlight"));
}

}  // namespace
}  // namespace lptbus::tool::test
