// --help, the man page and the bash completion: all three follow the
// commands the tool has, so a command added later shows up in each.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Splits on newlines with `getline`. A trailing newline adds no empty last entry, while a blank
// line in the middle becomes an empty string; empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first word of each line of the "Subcommands:" list in `lptbus --help`.
std::vector<std::string> commands_in_help()
{
    // Parses the top-level help. The "Subcommands:" header opens the list, and the first empty
    // line after it closes the list.
    const ToolRun run = run_tool({"--help"});
    std::vector<std::string> commands;
    // Stays false until the header is seen, so any earlier line indented by two spaces is ignored.
    bool in_list = false;
    for (const std::string& line : lines_of(run.out)) {
        if (line == "Subcommands:") {
            in_list = true;
        } else if (in_list && line.empty()) {
            // Ends the scan at the blank line after the list, so later sections of the help are
            // not taken for commands.
            break;
        } else if (in_list && line.find_first_not_of(' ') == 2) {  // not a description's next line
            // `>>` skips the leading spaces and stops at the next whitespace. For example, "  lcd
            // Drive the display" yields "lcd".
            std::istringstream words(line);
            std::string name;
            words >> name;
            commands.push_back(name);
        }
    }
    return commands;
}

// The parameter is the words placed before `--help`; the empty vector gives the top-level help.
class ToolHelp : public ::testing::TestWithParam<std::vector<std::string>> {};

// Checks each help text for formatting leftovers. These are a stray "Excludes" or "SUBCOMMAND",
// two blank lines in a row, a blank line at the end, and any control byte other than newline, such
// as a tab or an escape.
TEST_P(ToolHelp, HasNoParserLeftovers)
{
    // Copied because `GetParam()` is const and "--help" must be appended.
    std::vector<std::string> arguments = GetParam();
    arguments.push_back("--help");
    const ToolRun run = run_tool(arguments);
    // `ASSERT` stops the test here, so a failed run's text is not also checked.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("Excludes")));
    EXPECT_THAT(run.out, Not(HasSubstr("\n\n\n")));
    EXPECT_THAT(run.out, Not(HasSubstr("SUBCOMMAND")));
    EXPECT_THAT(run.out, Not(::testing::EndsWith("\n\n")));
    // The cast keeps UTF-8 bytes from counting as control bytes. A byte such as 0xE2 is negative
    // as a signed `char`, so without the cast it would compare below ' '.
    EXPECT_FALSE(std::any_of(run.out.begin(), run.out.end(),
                             [](char c) { return static_cast<unsigned char>(c) < ' ' && c != '\n'; }))
        << "a control byte in the help:\n"
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Commands, ToolHelp,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"lcd"},
                                           std::vector<std::string>{"lcd", "backlight"},
                                           std::vector<std::string>{"run"}, std::vector<std::string>{"get"},
                                           std::vector<std::string>{"timing"}, std::vector<std::string>{"i2cset"},
                                           std::vector<std::string>{"i2cdump"}));

// The top-level usage line must name the tool. For `lcd`, only the "[OPTIONS] COMMAND" ending is
// checked.
TEST(ToolHelp, NamesTheCommandAsNeeded)
{
    EXPECT_THAT(run_tool({"--help"}).out, HasSubstr("Usage: lptbus [OPTIONS] COMMAND\n"));
    EXPECT_THAT(run_tool({"lcd", "--help"}).out, HasSubstr("[OPTIONS] COMMAND\n"));
}

// What `_lptbus` offers for the words typed so far (the last one is being
// completed), as bash itself would call it.
std::string completed(const std::vector<std::string>& typed)
{
    // Word 0 is the tool's path, followed by the typed words in single quotes. `COMP_CWORD` is
    // therefore `typed.size()`, the index of the last typed word: `{"--io", ""}` gives three words
    // and `COMP_CWORD=2`.
    std::string words = std::string("'") + LPTBUS_TOOL + "'";
    for (const std::string& word : typed) words += " '" + word + "'";
    const std::string script = std::string("source '") + LPTBUS_COMPLETION + "'\n" +
                               "complete -p lptbus\n" +
                               "COMP_WORDS=(" + words + ")\n" +
                               "COMP_CWORD=" + std::to_string(typed.size()) + "\n" +
                               "_lptbus\n" +
                               "echo \"${COMPREPLY[*]}\"\n";
    // `--norc` and `--noprofile` keep the user's bash startup files from adding their own
    // completions or settings.
    const ToolRun run = lptbus::test::run_program(BASH_PROGRAM, {"--norc", "--noprofile"}, script);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    // There must be exactly two lines: the output of `complete -p`, and the echo of `COMPREPLY`.
    // An empty reply still prints an empty second line, so an empty offer reads as "".
    EXPECT_EQ(lines.size(), 2u) << run.out;
    EXPECT_THAT(lines.front(), HasSubstr("-F _lptbus")) << "complete -p";
    // Returns "" when the count is wrong; the `EXPECT` above has already reported the failure.
    return lines.size() == 2 ? lines.back() : "";
}

// One completion case: the words typed so far, and the full reply expected.
struct Completion {
    std::vector<std::string> typed;
    const char* offered;  // exactly, in the tool's order
};

void PrintTo(const Completion& completion, std::ostream* out)
{
    for (const std::string& word : completion.typed) *out << word << ' ';
}

class ToolCompletion : public ::testing::TestWithParam<Completion> {};

TEST_P(ToolCompletion, OffersTheToolsOwnWords)
{
    // The comparison is exact, so both the order of the words and the single spaces between them
    // matter.
    EXPECT_EQ(completed(GetParam().typed), GetParam().offered);
}

// Bash splits at colons, so "0x27:b" is passed here as "0x27", ":", "b", and the expected reply is
// only the text after the last colon. The mode-letter cases are placed where the i2c-tools take a
// mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCompletion,
    ::testing::Values(Completion{{"--si"}, "--sim"},
                      Completion{{"--io", ""}, "ppdev direct"},
                      Completion{{"--sim", "--port", "0x"}, "0x378 0x278 0x3BC"},
                      Completion{{"--geometry", "2"}, "20x1 24x1 20x2 24x2 20x4"},
                      Completion{{"--geometry", "16x"}, "16x1 16x2 16x4"},
                      // The tool's options, then the verb's own.
                      Completion{{"--sim", "scan", "-"}, "--help -h --version --sim --io --port --delay --no-stretch --trace --force --verbose -v --quiet --stats --geometry --lcd --access-ns --expanders --adapter-port --device --no-adapter --broken-loopback --status-ff --scl-stuck-low --sda-stuck-low --scl-stretch-ns --sda-held-clocks --absent --nack-data --display-busy -q -r -a --yes -y"},
                      Completion{{"--sim", "dump", "--se"}, "--sequential"},
                      Completion{{"--sim", "--sc"}, "--scl-stuck-low --scl-stretch-ns"},
                      Completion{{"--device", "l"}, "lm75@0x48"},
                      Completion{{"--device", "eeprom24c02@0x50,p"}, "eeprom24c02@0x50,pcf8574@0x20 eeprom24c02@0x50,pcf8574a@0x39"},
                      Completion{{"--lcd", ""}, "0x38:classic 0x27:backpack"},
                      // Bash hands the words over split at the colon.
                      Completion{{"--lcd", "0x27", ":", "b"}, "backpack"},
                      Completion{{"--lcd", "0x27", ":", "backpack", ":", ""}, "a00 a02"},
                      Completion{{"--sim", "lcd", "direction", ""}, "rtl ltr"},
                      Completion{{"--sim", "lcd", "autoscroll", ""}, "off on"},
                      Completion{{"--sim", "lcd", "backlight", ""}, "on off"},
                      Completion{{"--sim", "lcd", "backlight", "on", ""}, ""},
                      Completion{{"lcd", "cl"}, "clear"},
                      Completion{{"run", "--k"}, "--keep-going"},
                      Completion{{"--sim", "get", "--del"}, "--delay"},
                      // The i2c-tools' verbs: the buses, then the mode letters where they go.
                      Completion{{"i2c"}, "i2cdetect i2cget i2cset i2cdump i2ctransfer"},
                      Completion{{"--sim", "i2cget", "-y", ""}, "1 2 3"},
                      Completion{{"--sim", "i2cget", "-y", "1", "0x50", "0x00", ""}, "b w c i"},
                      Completion{{"--sim", "get", "0x50", "0x00", ""}, "b w c i"},
                      Completion{{"--sim", "i2cdump", "1", "0x50", ""}, "b c i"},
                      Completion{{"--sim", "i2cset", "-y", "1", "0x50", "0x00", "0x12", ""}, "b w c s i"},
                      Completion{{"--sim", "i2cdetect", "-"}, "--help -h --version --sim --io --port --delay --no-stretch --trace --force --verbose -v --quiet --stats --geometry --lcd --access-ns --expanders --adapter-port --device --no-adapter --broken-loopback --status-ff --scl-stuck-low --sda-stuck-low --scl-stretch-ns --sda-held-clocks --absent --nack-data --display-busy --yes -y -f -a -q -r -l -F"},
                      Completion{{"--delay", "3", "de"}, "detect demo"}));

// The completions of an empty first word must be the help's commands, in the help's order, joined
// by single spaces.
TEST(ToolCompletion, OffersEveryCommandOfTheHelp)
{
    const std::vector<std::string> commands = commands_in_help();
    // Requiring "lcd" keeps a failed parse from passing, because an empty list would compare equal
    // to an empty reply.
    ASSERT_THAT(commands, ::testing::Contains("lcd"));
    std::string all;
    for (const std::string& command : commands) all += (all.empty() ? "" : " ") + command;
    EXPECT_EQ(completed({""}), all);
}

// What completion offers for a bench is what a bench takes.
TEST(ToolCompletion, OffersOnlyDevicesTheDefaultBenchTakes)
{
    // `--completion-words` prints one offered word per line. Each offered device is then placed on
    // the virtual bench with a one-address scan and must exit 0, so no offer can clash with the
    // bench's own devices.
    const std::vector<std::string> offered = lines_of(run_tool({"--completion-words", "--device", ""}).out);
    ASSERT_THAT(offered, ::testing::Contains("pcf8574a@0x39"));
    for (const std::string& device : offered) {
        const ToolRun run = run_tool({"--sim", "--device", device, "scan", "0x08", "0x08"});
        EXPECT_EQ(run.status, 0) << device << ": " << run.err;
    }
}

// Every command in the help needs its own `.SS` heading. Each `lcd` subcommand also needs its
// heading and the opening of its own `--help`.
TEST(ToolManPage, DescribesEveryCommandAndRendersCleanly)
{
    const std::string page = read_file(LPTBUS_MAN_PAGE);
    ASSERT_THAT(page, HasSubstr(".SH COMMANDS"));
    for (const std::string& command : commands_in_help()) EXPECT_THAT(page, HasSubstr(".SS " + command + "\n"));
    // Each subcommand with its own arguments, as its --help gives them.
    for (const std::string& lcd_command : lines_of(run_tool({"--completion-words", "lcd", ""}).out)) {
        EXPECT_THAT(page, HasSubstr(".SS lcd " + lcd_command + "\n"));
        // Only the first 40 characters of the subcommand's help are matched, the start of its
        // usage line. `substr` returns the whole text if it is shorter.
        EXPECT_THAT(page, HasSubstr(run_tool({"lcd", lcd_command, "--help"}).out.substr(0, 40))) << lcd_command;
    }
    EXPECT_THAT(page, HasSubstr("Usage: lptbus lcd print [OPTIONS] TEXT"));
    EXPECT_THAT(page, HasSubstr(".SH \"EXIT STATUS\""));

    // groff's `-z` discards the rendered page and `-ww` turns on every warning, so an empty
    // standard error means the page rendered without any warning.
    const ToolRun render = lptbus::test::run_program(GROFF_PROGRAM, {"-man", "-Tutf8", "-ww", "-z", LPTBUS_MAN_PAGE});
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.err, "");
}

// The COMMANDS section is each command's --help as it is, so no line of any
// of them runs past a terminal's 80 columns.
TEST(ToolManPage, CommandsFitInEightyColumns)
{
    const std::string page = read_file(LPTBUS_MAN_PAGE);
    // The COMMANDS section runs from its heading up to the next `.SH`.
    const std::size_t from = page.find(".SH COMMANDS");
    const std::size_t to = page.find(".SH", from + 1);
    ASSERT_NE(from, std::string::npos);
    for (const std::string& line : lines_of(page.substr(from, to - from))) {
        // `size()` counts bytes, so a line holding multibyte UTF-8 reaches the 80 limit before 80
        // visible columns.
        EXPECT_LE(line.size(), 80u) << line;
    }
    // SEE ALSO must reference each i2c-tools program with `.BR` in section 8.
    for (const char* tool : {"i2cdetect", "i2cdump", "i2cget", "i2cset", "i2ctransfer"}) {
        EXPECT_THAT(page, HasSubstr(std::string(".BR ") + tool + " (8)")) << "SEE ALSO";
    }
}

}  // namespace
}  // namespace lptbus::tool::test
