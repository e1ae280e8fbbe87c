// Scripts from standard input: which lines run, the exit status, and what a
// line with an option of the whole tool is told.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;

struct ScriptCase {
    const char* name;
    std::vector<std::string> run_options;  // after `run`, before `-`
    const char* script;
    int status;
    const char* out;  // everything the lines print
    const char* err;  // part of standard error; "" for none at all
};

void PrintTo(const ScriptCase& script, std::ostream* out)
{
    *out << script.name;
}

class ToolScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ToolScript, RunsItsLinesAndEndsWithTheLastFailure)
{
    std::vector<std::string> arguments{"--sim", "--expanders", "0,3", "run"};
    arguments.insert(arguments.end(), GetParam().run_options.begin(), GetParam().run_options.end());
    arguments.push_back("-");
    const ToolRun run = run_tool(arguments, GetParam().script);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    if (*GetParam().err == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_THAT(run.err, HasSubstr(GetParam().err));
    }
}

constexpr const char* kGlobal = "is an option for the whole tool: give it before 'run'";

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolScript,
    ::testing::Values(
        ScriptCase{"every_line_passes", {"--keep-going"}, "set 3 165\nget 3\n", 0, "0xa5\n", ""},
        ScriptCase{"stops_at_the_first_failure", {}, "get 5\nget 3\n", 1, "", "-:1: no expander answered"},
        ScriptCase{"keep_going_runs_the_rest", {"--keep-going"}, "get 5\nget 3\n", 1, "0xff\n",
                   "-:1: no expander answered"},
        ScriptCase{"keep_going_ends_with_the_last_failure", {"--keep-going"}, "set 1 256\nget 5\nget 3\n", 1,
                   "0xff\n", "-:2: no expander answered"},
        ScriptCase{"a_later_usage_error_wins", {"--keep-going"}, "get 5\nset 1 256\nget 3\n", 2, "0xff\n",
                   "-:2: VALUE: value 256 is out of range 0-255"},
        ScriptCase{"option_with_a_value", {}, "--delay 3 get 3\n", 2, "",
                   "-:1: --delay is an option for the whole tool: give it before 'run' (lptbus --delay 3 run -)"},
        ScriptCase{"option_after_the_command", {}, "get 3 --sim\n", 2, "",
                   "-:1: --sim is an option for the whole tool: give it before 'run' (lptbus --sim run -)"},
        ScriptCase{"short_option", {}, "get 3 -v\n", 2, "", "-:1: -v is an option for the whole tool"},
        ScriptCase{"option_with_its_value_joined", {}, "lcd print hi --trace=t.vcd\n", 2, "",
                   "(lptbus --trace=t.vcd run -)"},
        ScriptCase{"yes_as_i2c_tools_take_it", {}, "set -y 0x3b 0x5a\nget 0x3b -y\n", 0, "0x5a\n", ""},
        ScriptCase{"bench_option", {"--keep-going"}, "get 3\n--expanders 0,5 get 5\n", 2, "0xff\n", kGlobal}));

}  // namespace
}  // namespace lptbus::tool::test
