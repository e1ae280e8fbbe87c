// The tool's commands on the virtual bench, run as a user runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "display/text.h"
#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;

TEST(ToolDetect, TabulatesTheExpandersAtZeroAndThree)
{
    // With expanders at sub-addresses 0 and 3, detect scans 0x20–0x27 and 0x38–0x3f. Only 0x38
    // (sub 0) and 0x3b (sub 3) are present, reading 0xff. The sub column counts from 0x38, so 0x3b
    // is sub 3, and the summary lists the same two sub-addresses.
    const ToolRun run = run_tool({"--sim", "--expanders", "0,3", "detect"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "port 0x378 (--port auto): adapter answered, status 0x27\n"
              "address  sub  present  pins\n"
              "0x20       -  -        -\n"
              "0x21       -  -        -\n"
              "0x22       -  -        -\n"
              "0x23       -  -        -\n"
              "0x24       -  -        -\n"
              "0x25       -  -        -\n"
              "0x26       -  -        -\n"
              "0x27       -  -        -\n"
              "0x38       0  yes      0xff\n"
              "0x39       1  -        -\n"
              "0x3a       2  -        -\n"
              "0x3b       3  yes      0xff\n"
              "0x3c       4  -        -\n"
              "0x3d       5  -        -\n"
              "0x3e       6  -        -\n"
              "0x3f       7  -        -\n"
              "expanders at sub-address 0, 3\n");
    // A clean detect writes nothing to stderr; the whole report goes to stdout.
    EXPECT_EQ(run.err, "");
}

TEST(ToolDetect, FindsTheAdapterOnWhicheverPortItIsPluggedInto)
{
    // --adapter-port moves the simulated adapter to 0x3BC, which is not the 0x378 seen elsewhere.
    // With --port left at auto, the probe must find it there, and the line echoes the port as it
    // was written.
    const ToolRun run = run_tool({"--sim", "--adapter-port", "0x3BC", "detect"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("port 0x3BC (--port auto): adapter answered"));
}

TEST(ToolExpander, SetThenGetInOneScriptReadsBackTheValue)
{
    // Expander 3 is read back both by its sub-address and by its full address 0x3b (0x38 + 3).
    // Both give the value just set, printed in lower-case hex.
    const ToolRun run = run_tool({"--sim", "--expanders", "0,3", "run", "-"}, "set 3 0xA5\nget 3\nget 0x3b\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0xa5\n0xa5\n");
}

TEST(ToolExpander, VerboseShowsTheTransactionOnTheWire)
{
    // 90 is decimal, so the data byte is 0x5a. Under -v the write shows as START, address 0x3b
    // with W and its ACK, the byte 5a with its ACK, then STOP.
    const ToolRun run = run_tool({"--sim", "-v", "--expanders", "0,3", "set", "3", "90"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "S 0x3b W A | 5a A | P\n");
}

TEST(ToolLcd, PrintThenReadBackAndShow)
{
    // Hello goes to row 0 at column 0; "big world" goes to row 1 at column 3. A bare lcd read
    // returns all 16 cells of row 0. lcd read 0x40 12 reads 3 spaces plus 9 letters from row 1's
    // start. That leaves the address at 0x40 + 12 = 0x4c, which is row 1, column 12.
    const std::string script =
        "lcd init\n"
        "lcd print Hello\n"
        "lcd print \"big world\" --row 1 --col 3\n"
        "lcd read\n"
        "lcd read 0x40 12\n"
        "lcd address\n"
        "lcd show\n";
    const ToolRun run = run_tool({"--sim", "run", "-"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"Hello           \"\n"
                                   "\"   big world\"\n"
                                   "0x4c (row 1, column 12)\n"
                                   "+----------------+\n"
                                   "|Hello           |\n"
                                   "|   big world    |\n"
                                   "+----------------+\n"));
}

// A display that never answers gives no text at all. Its busy polls stay
// off stdout: counted on stderr by default, each one there under -v, none
// with --quiet.
struct BusyLines {
    // nullptr adds no option word, so the run uses the default output.
    const char* option;  // nullptr: the default
    // A piece of text that stderr must contain.
    const char* err_has;
    // How many "TimeOut busy" lines stderr must hold exactly.
    int lines_on_err;
};

class ToolBusyLines : public ::testing::TestWithParam<BusyLines> {};

TEST_P(ToolBusyLines, StayOffStdout)
{
    const BusyLines& c = GetParam();
    // --display-busy makes the simulated display report busy on every poll, so the one-character
    // read at address 0 fails with status 1.
    std::vector<std::string> args = {"--sim", "--display-busy"};
    if (c.option != nullptr) args.emplace_back(c.option);
    for (const char* word : {"lcd", "read", "0", "1"}) args.emplace_back(word);
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("TimeOut busy")));
    // No quote on stdout means no read-back text was printed at all.
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("\"")));
    EXPECT_THAT(run.err, HasSubstr(c.err_has));
    std::size_t lines = 0;
    // Each search resumes one past the last match, so every "TimeOut busy" line is counted exactly
    // once.
    for (auto at = run.err.find("TimeOut busy\n"); at != std::string::npos; at = run.err.find("TimeOut busy\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(c.lines_on_err)) << run.err;
    // The "still busy at" summary must appear in the default mode only, not under -v or --quiet.
    EXPECT_EQ(run.err.find("still busy at") != std::string::npos, c.option == nullptr) << run.err;
}

// The default folds the 20 polls into one summary line. -v prints each of the 20 polls as its own
// line. --quiet gives a shorter message and no poll lines.
INSTANTIATE_TEST_SUITE_P(
    Modes, ToolBusyLines,
    ::testing::Values(BusyLines{nullptr, "the display was still busy at 20 polls of its busy flag", 0},
                      BusyLines{"-v", "TimeOut busy\n", 20},
                      BusyLines{"--quiet", "the display stayed busy", 0}));

TEST(ToolLcd, QuotesInsideReadTextAreEscaped)
{
    // The single quotes pass the double quotes through as text, and reading 8 cells covers all of
    // `say "hi"`. On output each quote becomes \x22, so the surrounding quotes stay unambiguous.
    const ToolRun run = run_tool({"--sim", "run", "-"}, "lcd init\nlcd print 'say \"hi\"'\nlcd read 0 8\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"say \\x22hi\\x22\"\n"));
}

// A code is written \xHH as it is; read back, it shows as its character on
// the ROM, or as \xHH again where it has none (the custom characters, the
// codes without a glyph).
struct EscapeCase {
    // The value passed to --lcd for this case.
    const char* lcd;
    // The text printed, with its \xHH escapes as typed.
    const char* text;
    // The expected read-back: a glyph where the ROM has one, otherwise the escape again.
    const char* read_back;
};

class ToolLcdEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ToolLcdEscapes, CarryCodesWithoutAKeyBothWays)
{
    // Each text makes exactly 5 codes, so reading 5 cells from address 0 returns the whole text.
    const ToolRun run = run_tool({"--sim", "--lcd", GetParam().lcd, "run", "-"},
                                 std::string("lcd init\nlcd print \"") + GetParam().text + "\"\nlcd read 0 5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(std::string("\"") + GetParam().read_back + "\"\n"));
    // Escaped codes go to the display as they are, so none of them may raise a missing-glyph
    // warning.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("warning")));
}

// \x00 stays escaped on every ROM. Classic A00 shows \xDF as ° but keeps \x10 escaped, while A02
// has ▶ at \x10. The backpack's ROM shows 0x5C as ¥ and 0xB1 as ｱ.
INSTANTIATE_TEST_SUITE_P(
    Roms, ToolLcdEscapes,
    ::testing::Values(EscapeCase{"0x38:classic", "A\\x00\\x10\\xDFB", "A\\x00\\x10°B"},
                      EscapeCase{"0x38:classic:a02", "A\\x00\\x10\\\\B", "A\\x00▶\\\\B"},
                      EscapeCase{"0x27:backpack", "A\\x00\\x5C\\xB1B", "A\\x00¥ｱB"}));

TEST(ToolLcd, PrintsUtf8AndReadsBackWhatTheGlassShows)
{
    // ° and → are mapped from UTF-8 to ROM codes, and both read back and show as the same
    // characters. lcd show pads the row to 16 cells.
    const ToolRun run = run_tool({"--sim", "run", "-"}, "lcd init\nlcd print \"25°C →\"\nlcd read 0 6\nlcd show\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("\"25°C →\"\n"));
    EXPECT_THAT(run.out, HasSubstr("|25°C →          |\n"));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("warning")));
}

TEST(ToolLcd, WarnsOfCharactersTheRomLacks)
{
    // Only the é in café lacks an A00 glyph, so the warning uses the singular. The exit status
    // stays 0 because a missing glyph is a warning, not a failure.
    const ToolRun one = run_tool({"--sim", "lcd", "print", "café"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_THAT(one.err, HasSubstr("lptbus: warning: 1 character has no glyph on this display's ROM (A00) and was "
                                   "shown as '?'\n"));
    // Neither half-width katakana has a glyph on A02, so the count is 2 and the wording is plural.
    const ToolRun two = run_tool({"--sim", "--lcd", "0x27:backpack:a02", "lcd", "print", "ｱｲ"});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_THAT(two.err, HasSubstr("2 characters have no glyph on this display's ROM (A02) and were shown as '?'"));
}

// The display does not wrap: text past a row's end is written (the port
// sees the same accesses) but not shown in that row, and the tool says how
// many characters that was.
struct RowEnd {
    // The geometry comes first, since these words follow --geometry, then the command itself.
    std::vector<std::string> arguments;
    // The opening of the expected warning; its fixed ending is appended in the test.
    const char* warning;  // empty: none
};

class ToolPrintPastRowEnd : public ::testing::TestWithParam<RowEnd> {};

TEST_P(ToolPrintPastRowEnd, SaysHowManyCharactersDidNotFit)
{
    // --quiet is always given, so these checks also show that the row-end warning survives
    // --quiet.
    std::vector<std::string> arguments = {"--sim", "--quiet", "--geometry"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string warning = GetParam().warning;
    if (warning.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err, "lptbus: warning: " + warning +
                               " display and are not shown there (the display does not wrap to the next row)\n");
    }
}

// 18 characters from column 0 of a 16-wide row leave 2 over. "Hello" at column 12 ends at 17, so 1
// is over. At 3,17 on a 20-wide row, 17 + 5 = 22, so 2 are over. \x41 counts as one character,
// making 17; with no position given, only "at least" can be said. Exactly 20 on 20 columns, or 16
// on 16x1, fits and gives no warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolPrintPastRowEnd,
    ::testing::Values(
        RowEnd{{"16x2", "lcd", "print", "0123456789ABCDEFGH", "--at", "1,0"},
               "2 of the text's 18 characters did not fit in row 1 from column 0 of the 16x2"},
        RowEnd{{"16x2", "lcd", "print", "Hello", "--col", "12"},
               "1 of the text's 5 characters did not fit in row 0 from column 12 of the 16x2"},
        RowEnd{{"20x4", "lcd", "print", "--stream", "Hello", "--at", "3,17"},
               "2 of the text's 5 characters did not fit in row 3 from column 17 of the 20x4"},
        RowEnd{{"16x2", "lcd", "print", "0123456789ABCDEF\\x41"},
               "at least 1 of the text's 17 characters did not fit in the cursor's row of the 16x2"},
        RowEnd{{"20x4", "lcd", "print", "0123456789ABCDEFGHIJ", "--at", "2,0"}, ""},
        RowEnd{{"16x1", "lcd", "print", "--stream", "0123456789ABCDEF"}, ""}));

// The bus monitor keeps every transaction of a command for -v: the longest
// text a command takes bounds them.
TEST(ToolVerbose, ShowsEveryTransactionOfTheLongestText)
{
    // -v puts one line per transaction on stdout, and --stats prints the transaction count on
    // stderr. The text is kMaxText characters long, the longest a command takes.
    const ToolRun run =
        run_tool({"--sim", "-v", "--quiet", "--stats", "lcd", "print", std::string(kMaxText, 'x')});
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch stats;
    // Group 1 captures the transaction count from the stats line.
    ASSERT_TRUE(std::regex_search(run.err, stats, std::regex("stats: [0-9]+ port accesses, ([0-9]+) transaction")));
    const auto lines = static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    // The counts must be equal, so the monitor dropped no transaction even on the longest text.
    EXPECT_EQ(lines, std::stoul(stats[1]));
}

// A script line is split into words with a shell's quoting; backslash
// escapes reach the display text as typed.
struct QuotedLine {
    // One script line, run after lcd init.
    const char* line;
    // 0 when the line runs, 2 when it is rejected as a usage error.
    int status;
    const char* shown;  // the text read back (0) or the error (2)
};

// Names each case by its script line in test output.
void PrintTo(const QuotedLine& quoted, std::ostream* out)
{
    *out << quoted.line;
}

class ToolScriptQuoting : public ::testing::TestWithParam<QuotedLine> {};

TEST_P(ToolScriptQuoting, SplitsTheLineAsAShellDoes)
{
    // Reading 8 cells from address 0 returns the text padded with spaces. Only the opening quote
    // is anchored, so each expectation spells out its padding.
    const ToolRun run = run_tool({"--sim", "run", "-"}, std::string("lcd init\n") + GetParam().line + "\nlcd read 0 8\n");
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    if (GetParam().status == 0) {
        EXPECT_THAT(run.out, HasSubstr(std::string("\"") + GetParam().shown));
    } else {
        EXPECT_THAT(run.err, HasSubstr(GetParam().shown));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ToolScriptQuoting,
    // The backslash is a character of text, which A00 lacks: shown as '?'.
    ::testing::Values(QuotedLine{R"(lcd print "a\\")", 0, R"(a?      ")"},
                      QuotedLine{R"(lcd print "a"b)", 0, R"(ab      ")"},
                      QuotedLine{R"(lcd print 'x "y"')", 0, R"(x \x22y\x22   ")"},
                      QuotedLine{R"(lcd print "say \"hi\"")", 0, R"(say \x22hi\x22")"},
                      QuotedLine{R"(lcd print 'it'"'"'s')", 0, R"(it's    ")"},
                      QuotedLine{R"(lcd print "a # b" # then a comment)", 0, R"(a # b   ")"},
                      QuotedLine{R"(lcd print "\x41\x42")", 0, R"(AB      ")"},
                      QuotedLine{R"(lcd print "abc)", 2, "-:2: a \" quote is not closed"},
                      QuotedLine{R"(lcd print 'abc)", 2, "-:2: a ' quote is not closed"}));

TEST(ToolRun, ScriptFileSkipsCommentsAndStopsAtTheFirstFailingLine)
{
    const std::string script = scratch_file("script.txt",
                                            "# the display's expander answers, the one at 5 does not\n"
                                            "\n"
                                            "get 0\n"
                                            "   get 5\n"
                                            "get 0\n");
    const ToolRun run = run_tool({"--sim", "run", script});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "0xff\n");
    EXPECT_THAT(run.err, HasSubstr(script + ":4: no expander answered at sub-address 5 (0x7a)"));
}

TEST(ToolRun, BadLineInAScriptIsAUsageError)
{
    // 256 is out of the byte range, so the line is rejected as a usage error with status 2. That
    // differs from status 1 for a device that does not answer.
    const ToolRun run = run_tool({"--sim", "run", "-"}, "get 0\nset 1 256\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("-:2: VALUE: value 256 is out of range 0-255"));
}

TEST(ToolSelftest, PassesOnAHealthyBus)
{
    // Selftest pulls each line low in turn and releases it, reading both lines back after every
    // step.
    const ToolRun run = run_tool({"--sim", "selftest"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "selftest on port 0x378\n"
              "  bus idle         SDA high  SCL high  ok\n"
              "  SDA pulled low   SDA low   SCL high  ok\n"
              "  SDA released     SDA high  SCL high  ok\n"
              "  SCL pulled low   SDA high  SCL low   ok\n"
              "  SCL released     SDA high  SCL high  ok\n"
              "selftest passed\n");
}

struct StuckLine {
    // The simulator option that holds a line low.
    const char* fault;
    // The fault text expected in the report.
    const char* report;
};

class ToolSelftestFault : public ::testing::TestWithParam<StuckLine> {};

TEST_P(ToolSelftestFault, ReportsTheStuckLine)
{
    // The fault appears twice: after FAILED: in the stdout table and in the summary on stderr.
    const ToolRun run = run_tool({"--sim", GetParam().fault, "selftest"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr(std::string("FAILED: ") + GetParam().report));
    EXPECT_THAT(run.err, HasSubstr(std::string("selftest failed on port 0x378: ") + GetParam().report));
}

INSTANTIATE_TEST_SUITE_P(Faults, ToolSelftestFault,
                         ::testing::Values(StuckLine{"--scl-stuck-low", "SCL stuck low"},
                                           StuckLine{"--sda-stuck-low", "SDA stuck low"}));

TEST(ToolRecover, FreesAnSdaHeldLowAndTheBusWorksAfterwards)
{
    // While SDA is held, detect stops with status 2 and names the low SDA.
    const ToolRun blocked = run_tool({"--sim", "--sda-held-clocks", "5", "detect"});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_THAT(blocked.err, HasSubstr("the adapter on 0x378 answers, but SDA reads low"));

    // recover clocks SCL until SDA goes high on the fifth pulse, then sends STOP. The get 0 after
    // it then reads normally.
    const ToolRun run = run_tool({"--sim", "--sda-held-clocks", "5", "run", "-"}, "recover\nget 0\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "port 0x378: SDA held low; clocking SCL until it is let go\n"
              "  clock 1: SDA low\n"
              "  clock 2: SDA low\n"
              "  clock 3: SDA low\n"
              "  clock 4: SDA low\n"
              "  clock 5: SDA high\n"
              "STOP sent: the bus is free after 5 clock pulses\n"
              "0xff\n");
}

TEST(ToolRecover, GivesUpAfterNineClocksOnALineHeldForGood)
{
    // The line never lets go, so recover stops after 9 pulses and exits with status 1.
    const ToolRun run = run_tool({"--sim", "--sda-stuck-low", "recover"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr("  clock 9: SDA low\n"));
    EXPECT_THAT(run.err, HasSubstr("SDA still low after 9 clock pulses"));
}

TEST(ToolTiming, FoundDelayMeetsStandardMode)
{
    // --access-ns sets how long each simulated port access takes. timing --find searches for a
    // delay that meets standard mode.
    const ToolRun found = run_tool({"--sim", "--access-ns", "500", "timing", "--find"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.err, "") << "no progress line when the output is not a terminal";
    std::smatch match;
    ASSERT_TRUE(std::regex_search(found.out, match, std::regex(R"(standard mode \(100 kHz\): --delay (\d+))")))
        << found.out;

    // The delay found is fed back through --delay, and a plain timing run must then report both
    // standard and fast mode as met.
    const ToolRun checked = run_tool({"--sim", "--access-ns", "500", "--delay", match[1].str(), "timing"});
    ASSERT_EQ(checked.status, 0) << checked.err;
    EXPECT_THAT(checked.out, HasSubstr("standard mode (100 kHz): met"));
    EXPECT_THAT(checked.out, HasSubstr("fast mode (400 kHz): met"));
}

// The trace and the picture: written beside the destination and renamed into
// place; a symbolic link at the path is refused unless --force, and so is a
// file a shell's > could not write either.
enum class Target {
    // A plain file the test can write.
    Ordinary,
    ReadOnly,     // mode 0444: root writes it all the same, and it keeps its mode
    LongestName,  // 255 bytes, the most a file name may have
};

struct FileWrite {
    const char* writer;  // "trace" or "svg"
    // Whether the command's path is a symbolic link to the target rather than the target itself.
    bool through_link;
    // Whether --force is given.
    bool force;
    // The expected exit status whenever the read-only refusal does not apply.
    int status;
    const char* target_starts;  // what the file the path names holds afterwards
    // Defaults to Ordinary, so the six-field cases need not name a target.
    Target target = Target::Ordinary;
};

// Names each case by its writer and its options in test output.
void PrintTo(const FileWrite& write, std::ostream* out)
{
    *out << write.writer << (write.through_link ? " through a link" : "") << (write.force ? " --force" : "")
         << (write.target == Target::ReadOnly ? " read-only" : "")
         << (write.target == Target::LongestName ? " longest name" : "");
}

class ToolFileWrite : public ::testing::TestWithParam<FileWrite> {};

TEST_P(ToolFileWrite, ReplacesTheFileAndFollowsALinkOnlyWhenForced)
{
    namespace fs = std::filesystem;
    // 255 bytes leaves no room to add anything to the name within the same directory.
    constexpr std::size_t kLongestName = 255;
    constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const FileWrite& w = GetParam();
#if defined(_WIN32)
    if (w.target != Target::Ordinary) GTEST_SKIP() << "file modes and name lengths are Linux's here";
    const bool root = false;
#else
    // Root bypasses file modes, so as root the read-only case must succeed.
    const bool root = geteuid() == 0;
#endif
    std::string name = std::string(w.writer) + "-target";
    if (w.target == Target::LongestName) name.resize(kLongestName, 'n');
    // The target starts out holding "secret", so a refused write is easy to detect because the
    // text remains.
    const std::string target = scratch_file(name, "secret\n");
    // Root may write a read-only file, as a shell's > run by root would.
    const bool refused_read_only = w.target == Target::ReadOnly && !root;
    if (w.target == Target::ReadOnly) fs::permissions(target, kReadOnly);
    std::string path = target;
    if (w.through_link) {
#if defined(_WIN32)
        GTEST_SKIP() << "no symbolic links for a Windows program to meet";
#endif
        path = target + ".link";
        // Removes a link left over from an earlier run, since create_symlink fails if the path
        // already exists.
        fs::remove(path);
        fs::create_symlink(target, path);
    }
    std::vector<std::string> arguments = {"--sim"};
    if (w.force) arguments.push_back("--force");
    // The trace is written by the global --trace option during get 0; the picture is written by
    // lcd show --svg.
    const std::vector<std::string> command = std::string(w.writer) == "trace"
                                                 ? std::vector<std::string>{"--trace", path, "get", "0"}
                                                 : std::vector<std::string>{"lcd", "show", "--svg", path};
    arguments.insert(arguments.end(), command.begin(), command.end());

    const ToolRun run = run_tool(arguments);
    if (refused_read_only) {
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_THAT(run.err, HasSubstr("Permission denied"));
        // A refused write must leave the old contents untouched.
        EXPECT_EQ(read_file(target), "secret\n");
    } else {
        EXPECT_EQ(run.status, w.status) << run.err;
        if (w.status != 0) {
            EXPECT_THAT(run.err, HasSubstr("is a symbolic link, which is not followed without --force"));
        }
        // rfind with position 0 checks only that the file begins with the expected text.
        EXPECT_EQ(read_file(target).rfind(w.target_starts, 0), 0u) << read_file(target);
    }
    if (w.target == Target::ReadOnly) {
        // Masking with perms::all drops the file-type bits, so only the mode is compared.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, kReadOnly);
        // Owner write is added back so the file is writable again afterwards.
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    }
    if (w.through_link) {
        // A forced write goes through the link without replacing it; a refused one leaves it in
        // place.
        EXPECT_TRUE(fs::is_symlink(path));
    }
    // Any directory entry starting with ".<target name>." is a temporary left behind by the write.
    std::string temporary_prefix = ".";
    temporary_prefix += fs::path(target).filename().string();
    temporary_prefix += '.';
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path())) {
        EXPECT_NE(entry.path().filename().string().rfind(temporary_prefix, 0), 0u) << entry.path() << " left over";
    }
}

// Without --force, each link is refused with status 2 and the target still reads "secret". With
// --force, the target behind the link is replaced, starting with the trace or SVG header.
INSTANTIATE_TEST_SUITE_P(Files, ToolFileWrite,
                         ::testing::Values(FileWrite{"trace", false, false, 0, "$timescale"},
                                           FileWrite{"trace", true, false, 2, "secret"},
                                           FileWrite{"trace", true, true, 0, "$timescale"},
                                           FileWrite{"svg", false, false, 0, "<?xml"},
                                           FileWrite{"svg", true, false, 2, "secret"},
                                           FileWrite{"svg", true, true, 0, "<?xml"},
                                           FileWrite{"trace", false, false, 0, "$timescale", Target::ReadOnly},
                                           FileWrite{"svg", false, false, 0, "<?xml", Target::ReadOnly},
                                           FileWrite{"trace", false, false, 0, "$timescale", Target::LongestName},
                                           FileWrite{"svg", false, false, 0, "<?xml", Target::LongestName}));

TEST(ToolDemo, RunsOnTheBenchByDefaultAndWritesTheTrace)
{
    const std::string trace = scratch_file("demo.vcd");
    // No --sim is given, yet demo still runs on the simulated bench.
    const ToolRun run = run_tool({"demo", "--trace", trace});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("expanders at sub-address 0\n"));
    // The 13-character greeting reads back padded with spaces to the 16-cell row.
    EXPECT_THAT(run.out, HasSubstr("row 0: wrote \"Hello, world!\", read back \"Hello, world!   \"\n"));
    EXPECT_THAT(run.out, HasSubstr("|Hello, world!   |\n"));
    EXPECT_THAT(run.out, HasSubstr("== timing\nSCL "));
    // The trace must start with its VCD $timescale header.
    EXPECT_EQ(read_file(trace).rfind("$timescale 1 ns $end", 0), 0u);
}

}  // namespace
}  // namespace lptbus::tool::test
