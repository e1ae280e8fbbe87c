// The lcd verbs on the streamed driver: any --lcd, print --stream and --at,
// cursor, blink, home, scroll and custom characters, demo, and how they fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;

struct LcdCase {
    const char* name;
    std::vector<std::string> options;
    std::string script;
    std::string expected;  // part of standard output
};

class ToolLcdDriver : public ::testing::TestWithParam<LcdCase> {};

TEST_P(ToolLcdDriver, ShowsWhatTheVerbsDid)
{
    const LcdCase& c = GetParam();
    std::vector<std::string> arguments = {"--sim"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"run", "-"});
    const ToolRun run = run_tool(arguments, c.script + "lcd show\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, ToolLcdDriver,
    ::testing::Values(
        LcdCase{"BackpackAt27",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print Hello\nlcd print --at 1,3 world\nlcd read 0x40 8\n",
                "\"   world\"\n"
                "+----------------+\n|Hello           |\n|   world        |\n+----------------+\n"
                "display on, backlight on, cursor at row 1 col 8, underline off, blink off\n"},
        LcdCase{"BackpackAt3FOn20x4",
                {"--lcd", "0x3F:backpack", "--geometry", "20x4"},
                "lcd init\nlcd print --at 3,12 last\nlcd address\n",
                "0x64 (row 3, column 16)\n"
                "+--------------------+\n|                    |\n|                    |\n|                    |\n"
                "|            last    |\n+--------------------+\n"},
        LcdCase{"CursorAndBlink",
                {"--lcd", "0x3F"},
                "lcd init\nlcd cursor on\nlcd blink on\nlcd print ab\nlcd home\nlcd address\n",
                "0x00 (row 0, column 0)\n+----------------+\n|ab              |\n|                |\n+----------------+\n"
                "display on, backlight on, cursor at row 0 col 0, underline on, blink on\n"},
        LcdCase{"RightToLeftFromCursorTo",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd direction rtl\nlcd cursor-to 0,10\nlcd print abc\n",
                "|        cba     |\n|                |\n+----------------+\n"
                "display on, backlight on, cursor at row 0 col 7, underline off, blink off\n"},
        LcdCase{"AutoscrollKeepsTheCursorInItsColumn",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd autoscroll on\nlcd cursor-to 0,10\nlcd print abc\n",
                "|       abc      |\n|                |\n+----------------+\n"
                "display on, backlight on, cursor at row 0 col 10, underline off, blink off\n"},
        LcdCase{"AutoscrollOffAgainAndLeftToRight",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd autoscroll on\nlcd direction rtl\nlcd autoscroll off\nlcd direction ltr\n"
                "lcd cursor-to 1,3\nlcd print abc\n",
                "|                |\n|   abc          |\n+----------------+\n"},
        LcdCase{"DisplayOffKeepsTheText",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print hi\nlcd display off\nlcd read 0 2\nlcd display on\n",
                "\"hi\"\n"},
        LcdCase{"HiddenTextShowsNothing",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print hi\nlcd display off\n",
                "display off, backlight on"},
        LcdCase{"ClassicBoardToo",
                {},
                "lcd init\nlcd direction rtl\nlcd cursor-to 1,5\nlcd print xy\n",
                "|    yx          |\n"},
        LcdCase{"SixteenByFour",
                {"--lcd", "0x27:backpack", "--geometry", "16x4"},
                "lcd init\nlcd cursor-to 3,2\nlcd print four\nlcd address\n",
                "0x56 (row 3, column 6)\n"
                "+----------------+\n|                |\n|                |\n|                |\n"
                "|  four          |\n+----------------+\n"},
        LcdCase{"EightByOne",
                {"--lcd", "0x27:backpack", "--geometry", "8x1"},
                "lcd init\nlcd print eight\n",
                "+--------+\n|eight   |\n+--------+\n"},
        LcdCase{"ScrollLeftThenRight",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print abc\nlcd scroll left\nlcd scroll left\nlcd scroll right\n",
                "|bc              |\n"},
        LcdCase{"Utf8OnTheJapaneseRom",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print \"25°C →\"\nlcd read 0 6\n",
                "\"25°C →\"\n+----------------+\n|25°C →          |\n"},
        LcdCase{"Utf8AtAPositionOnTheJapaneseRom",
                {"--lcd", "0x27:backpack:a00"},
                "lcd init\nlcd print --at 1,2 \"¥5 ←\"\nlcd read 0x42 4\n",
                "\"¥5 ←\"\n+----------------+\n|                |\n|  ¥5 ←          |\n"},
        LcdCase{"Utf8OnTheEuropeanRom",
                {"--lcd", "0x27:backpack:a02"},
                "lcd init\nlcd print \"Grüße ~\\\\\"\nlcd read 0 8\n",
                "\"Grüße ~\\\\\"\n"},
        LcdCase{"CustomCharacter",
                {"--lcd", "0x20"},
                "lcd init\nlcd char 2 0 0x0A 0x1F 0x1F 0x0E 0x04 0 0\nlcd print \"<\\x02>\"\n",
                "|<·>             | 1=0x02\n"},
        LcdCase{"StreamOnTheClassicBoard",
                {},
                "lcd init\nlcd print --stream \"streamed\" --at 1,0\nlcd print --at 0,0 Classic\n",
                "|Classic         |\n|streamed        |\n"},
        LcdCase{"BacklightAndClear",
                {"--lcd", "0x27:backpack"},
                "lcd init\nlcd print gone\nlcd clear\nlcd backlight off\n",
                "|                |\n|                |\n+----------------+\ndisplay on, backlight off"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// demo tours the --lcd display, not the classic board: on a bench whose
// display hangs elsewhere, the lines it writes and reads back, and the
// picture, are on that display.
struct DemoCase {
    const char* name;
    std::vector<std::string> options;
    std::string read_back;  // part of standard output
    std::string picture;
};

class ToolLcdDriverDemo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(ToolLcdDriverDemo, ToursTheLcdDisplay)
{
    const DemoCase& c = GetParam();
    std::vector<std::string> arguments = {"--sim"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("demo");
    const ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.read_back));
    EXPECT_THAT(run.out, HasSubstr(c.picture));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ToolLcdDriverDemo,
    ::testing::Values(
        DemoCase{"BackpackAt27",
                 {"--lcd", "0x27:backpack"},
                 "row 0: wrote \"Hello, world!\", read back \"Hello, world!   \"\n"
                 "row 1: wrote \"I2C on the LPT\", read back \"I2C on the LPT  \"\n",
                 "== picture\n+----------------+\n|Hello, world!   |\n|I2C on the LPT  |\n+----------------+\n"},
        DemoCase{"BackpackAt3FOn20x4",
                 {"--lcd", "0x3F:backpack", "--geometry", "20x4"},
                 "row 1: wrote \"I2C on the LPT\", read back \"I2C on the LPT      \"\n",
                 "|Hello, world!       |\n|I2C on the LPT      |\n|                    |\n"},
        DemoCase{"ClassicWiringAt20",
                 {"--lcd", "0x20"},
                 "row 0: wrote \"Hello, world!\", read back \"Hello, world!   \"\n",
                 "|Hello, world!   |\n|I2C on the LPT  |\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct LcdFailure {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // part of standard error
};

class ToolLcdDriverFails : public ::testing::TestWithParam<LcdFailure> {};

TEST_P(ToolLcdDriverFails, WithTheStatusAndTheReason)
{
    const LcdFailure& f = GetParam();
    std::vector<std::string> arguments = {"--sim"};
    arguments.insert(arguments.end(), f.arguments.begin(), f.arguments.end());
    const ToolRun run = run_tool(arguments);
    EXPECT_EQ(run.status, f.status) << run.out;
    EXPECT_THAT(run.err, HasSubstr(f.message));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ToolLcdDriverFails,
    ::testing::Values(
        LcdFailure{"ExpanderAbsent", {"--absent", "0", "lcd", "print", "--stream", "x"}, 1, "did not answer"},
        LcdFailure{"ExpanderRefusesData", {"--nack-data", "0", "lcd", "cursor", "on"}, 1, "does not acknowledge data"},
        LcdFailure{"AddressNotAnExpander", {"--lcd", "0x28", "lcd", "init"}, 2, "0x20-0x27 or 0x38-0x3f"},
        LcdFailure{"UnknownWiring", {"--lcd", "0x27:fancy", "lcd", "init"}, 2, "ADDRESS[:classic|backpack]"},
        LcdFailure{"UnknownRom", {"--lcd", "0x27:backpack:a03", "lcd", "init"}, 2, "[:a00|a02]"},
        LcdFailure{"RawInstructionNeedsTheClassicFunctions", {"--lcd", "0x27:backpack", "lcd", "cmd", "1"}, 2,
                   "needs --lcd 0x38:classic"},
        LcdFailure{"AtWithoutAColumn", {"lcd", "print", "--at", "1", "x"}, 2, "not ROW,COL"},
        LcdFailure{"AtOutsideTheGlass", {"lcd", "print", "--stream", "--at", "2,0", "x"}, 2, "row 2 is outside"},
        LcdFailure{"CharacterEight", {"lcd", "char", "8", "0", "0", "0", "0", "0", "0", "0", "0"}, 2, "out of range"},
        LcdFailure{"SevenRows", {"lcd", "char", "1", "0", "0", "0", "0", "0", "0", "0"}, 2, "ROWS"},
        LcdFailure{"ReadPastTheRow", {"--lcd", "0x27:backpack", "lcd", "read", "0x0C", "8"}, 2, "visible cells"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace lptbus::tool::test
