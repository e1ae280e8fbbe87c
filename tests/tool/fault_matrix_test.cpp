// Every fault the bench can inject against every command of the tool, run as
// a user runs them: each cell checks the exit status, that standard error
// names the fault (not a symptom of it), and that the command stayed within
// its budget of port accesses, as its --stats line counts them.
// `lptbus serve` is no column: through it the tool is on a port, where
// --stats has no bench to count, and its bench's clock follows real time,
// so the stretch rows (timed in accesses of 1 us) would mean other things.
// tests/tool/serve_test.cpp sees the faults through the kernel instead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "lptbus.h"
#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

constexpr std::uint64_t kSclWaitReads = LPTBUS_SCL_WAIT_READS;

// A clock stretch of the library's whole wait, less or more a margin of a
// few transactions' port accesses: given in time, at this access time.
constexpr std::uint64_t kAccessNs = 1000;
constexpr std::uint64_t kStretchMargin = 100;  // port accesses
constexpr std::uint64_t kStretchUnderNs = (kSclWaitReads - kStretchMargin) * kAccessNs;
constexpr std::uint64_t kStretchOverNs = (kSclWaitReads + kStretchMargin) * kAccessNs;
// The shortest stretch the library gives up on: one status read past its
// wait (the access that releases SCL comes first). Where a long stretch
// still shows a symptom in time, this one ends just after the library
// stopped looking: the bytes it cut short must not pass for data.
constexpr std::uint64_t kStretchJustOverNs = (kSclWaitReads + 2) * kAccessNs;

struct Command {
    const char* name;
    std::vector<std::string> words;
    std::uint64_t budget;  // port accesses, whatever the fault, on a clock that is not stretched
};

// The backpack board at 0x27, driven by the streamed display driver.
std::vector<std::string> on_backpack(std::vector<std::string> words)
{
    words.insert(words.begin(), {"--lcd", "0x27:backpack"});
    return words;
}

// The columns: one invocation of each command of the tool.
const std::vector<Command> kCommands = {
    {"detect", {"detect"}, 1'200},  // sixteen expander addresses
    {"get", {"get", "0"}, 200},
    {"set", {"set", "0", "0xFF"}, 200},
    {"scan", {"scan"}, 6'000},
    {"transfer", {"transfer", "w1@0x38", "0xFF", "r1"}, 300},
    {"dump", {"dump", "-y", "0x38"}, 50'000},
    {"i2cdetect", {"i2cdetect", "-y", "1"}, 6'000},
    {"i2cget", {"i2cget", "-y", "1", "0x38"}, 200},
    {"i2cset", {"i2cset", "-y", "1", "0x38", "0xFF"}, 200},
    {"i2cdump", {"i2cdump", "-y", "1", "0x38"}, 50'000},
    {"i2ctransfer", {"i2ctransfer", "-y", "1", "w1@0x38", "0xFF", "r1"}, 300},
    {"lcd_init", {"lcd", "init"}, 60'000},
    {"lcd_print", {"lcd", "print", "Hello", "--at", "1,2"}, 15'000},
    {"lcd_print_stream", {"lcd", "print", "--stream", "Hello"}, 6'000},  // with its look at the busy flag after
    {"lcd_read", {"lcd", "read"}, 50'000},
    {"lcd_clear", {"lcd", "clear"}, 8'000},
    {"lcd_cmd", {"lcd", "cmd", "0x0C"}, 8'000},
    {"lcd_backlight", {"lcd", "backlight", "off"}, 200},
    {"lcd_address", {"lcd", "address"}, 8'000},
    {"lcd_show", {"lcd", "show"}, 0},
    {"lcd_home", {"lcd", "home"}, 6'000},  // with its look at the busy flag after the wait
    {"lcd_cursor", {"lcd", "cursor", "on"}, 6'000},  // with its look at the busy flag before
    {"lcd_blink", {"lcd", "blink", "on"}, 6'000},
    {"lcd_scroll", {"lcd", "scroll", "left"}, 6'000},
    {"lcd_char", {"lcd", "char", "1", "0", "0x0A", "0x1F", "0x1F", "0x0E", "0x04", "0", "0"}, 5'000},
    {"selftest", {"selftest"}, 100},
    {"recover", {"recover"}, 100},
    {"timing", {"--delay", "4", "timing"}, 2'500},  // the delay that meets standard mode
    {"timing_find", {"timing", "--find"}, 2'500},   // the bench's check; the search runs on benches of its own
    {"demo", {"demo"}, 150'000},
    {"run", {"run", "-"}, 8'000},
    {"backpack_init", on_backpack({"lcd", "init"}), 8'000},
    {"backpack_print", on_backpack({"lcd", "print", "Hello", "--at", "1,2"}), 6'000},
    {"backpack_read", on_backpack({"lcd", "read"}), 12'000},
    {"backpack_clear", on_backpack({"lcd", "clear"}), 6'000},
    {"backpack_cursor", on_backpack({"lcd", "cursor", "on"}), 6'000},
    {"backpack_blink", on_backpack({"lcd", "blink", "on"}), 6'000},
    {"backpack_scroll", on_backpack({"lcd", "scroll", "left"}), 6'000},
    {"backpack_home", on_backpack({"lcd", "home"}), 6'000},
};
constexpr const char* kScript = "get 0\nlcd address\n";

// What a cell expects, one letter per command in the order of kCommands
// ('|' between groups, for the eye):
//   .  exit 0
//   1  exit 1, and standard error names the row's fault
//   2  exit 2 (setup error), and standard error names the row's fault
//   m  exit 1: timing finds the stretched clock too slow for the mode
//   -  not run: every clock stretched for the library's whole wait makes
//      these commands take hundreds of millions of port accesses
struct Fault {
    const char* name;
    std::vector<std::string> options;
    const char* named;     // what standard error says of the fault (a regular expression)
    const char* outcomes;  // see above
    std::uint64_t waits;   // clock-stretch waits the fault may add to a command's budget
};

// lcd show draws the bench and touches no port: it succeeds whatever the
// bench's faults. timing --find searches on fresh benches of its own, after
// a look at this one for a fault that breaks the bus.
// The streamed driver (--stream, home, cursor, blink, scroll, and all of the
// backpack's) times the display by the clock and never waits on its busy
// flag; each of those commands looks at the flag once, after its work or
// (cursor, blink, scroll) before it, so a display that stays busy fails them
// all the same.
const std::vector<Fault> kFaults = {
    // detect get set scan transfer dump | i2cdetect i2cget i2cset i2cdump i2ctransfer |
    // lcd init print print-stream read clear cmd backlight address |
    // lcd show home cursor blink scroll char | selftest recover timing timing-find demo run |
    // backpack init print read clear cursor blink scroll home
    {"healthy", {}, "", "......|.....|........|......|......|........", 0},
    {"no_adapter", {"--no-adapter"}, "no adapter answered", "222222|22222|22222222|.22222|222222|22222222", 0},
    {"broken_loopback", {"--broken-loopback"}, "no adapter answered",
     "222222|22222|22222222|.22222|222222|22222222", 0},
    {"status_ff", {"--status-ff"}, "no adapter answered", "222222|22222|22222222|.22222|222222|22222222", 0},
    {"scl_stuck_low", {"--scl-stuck-low"}, "SCL (is held low|stuck low)",
     "111111|11111|11111111|.11111|111111|11111111", 30},
    {"sda_stuck_low", {"--sda-stuck-low"}, "SDA (reads low|stuck low|still low)",
     "222222|22222|22222222|.22222|112222|22222222", 0},
    {"sda_held_3_clocks", {"--sda-held-clocks", "3"}, "SDA (reads low|stuck low)",
     "222222|22222|22222222|.22222|1.2222|22222222", 0},
    {"display_expander_absent", {"--absent", "0"}, "did not answer|no expander answered|no device answered",
     "111.11|.1111|11111111|.11111|....11|........", 0},
    {"display_expander_nacks_data", {"--nack-data", "0"}, "(does|did) not acknowledge",
     "..1.11|..111|11111111|.11111|....11|........", 0},
    {"display_busy", {"--display-busy"}, "the display stayed busy", "......|.....|111111.1|.11111|....11|11111111", 0},
    {"scl_stretched_under_bound", {"--scl-stretch-ns", std::to_string(kStretchUnderNs)}, "",
     "...-.-|-..-.|--.-....|.....-|..m.-.|..-.....", 600},
    {"scl_stretched_just_over_bound", {"--scl-stretch-ns", std::to_string(kStretchJustOverNs)},
     "SCL is stretched past the clock-stretch bound", "11..11|.1.11|111111.1|.11111|..m111|11111111", 1'200},
    {"scl_stretched_over_bound", {"--scl-stretch-ns", std::to_string(kStretchOverNs)},
     "SCL (is held low|is stretched past the clock-stretch bound|stayed low past the clock-stretch bound)",
     "111111|11111|11111111|.11111|1.1111|11111111", 80},
};

constexpr char kNoOutcome = '?';  // a row whose outcomes do not match the commands

struct Cell {
    const Fault* fault;
    const Command* command;
    char outcome;
};

void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << cell.fault->name << " x " << cell.command->name << ": '" << cell.outcome << "'";
}

std::vector<Cell> cells()
{
    std::vector<Cell> all;
    for (const Fault& fault : kFaults) {
        std::string outcomes = fault.outcomes;
        std::erase(outcomes, '|');
        const bool complete = outcomes.size() == kCommands.size();
        for (std::size_t i = 0; i < kCommands.size(); ++i) {
            all.push_back({&fault, &kCommands[i], complete ? outcomes[i] : kNoOutcome});
        }
    }
    return all;
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info)
{
    return std::string(info.param.fault->name) + "_" + info.param.command->name;
}

// Port accesses on every --stats line (a script has one per line); -1 when
// there is none.
long long port_accesses(const std::string& err)
{
    static const std::regex stats("stats: ([0-9]+) port access");
    long long total = -1;
    for (std::sregex_iterator it(err.begin(), err.end(), stats), end; it != end; ++it) {
        total = (total < 0 ? 0 : total) + std::stoll((*it)[1]);
    }
    return total;
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, ExitsNamesTheFaultAndStaysWithinItsPortAccesses)
{
    const Cell& cell = GetParam();
    ASSERT_NE(cell.outcome, kNoOutcome) << cell.fault->name << " needs one outcome per command";
    if (cell.outcome == '-') GTEST_SKIP() << "too many port accesses to run here";
    std::vector<std::string> arguments = {"--sim", "--stats", "--access-ns", std::to_string(kAccessNs)};
    arguments.insert(arguments.end(), cell.fault->options.begin(), cell.fault->options.end());
    arguments.insert(arguments.end(), cell.command->words.begin(), cell.command->words.end());
    const ToolRun run = run_tool(arguments, kScript);

    switch (cell.outcome) {
    case '.': EXPECT_EQ(run.status, 0) << run.err; break;
    case 'm':
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, ::testing::HasSubstr("the bus does not meet standard mode"));
        break;
    default:
        EXPECT_EQ(run.status, cell.outcome - '0') << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(cell.fault->named)))
            << "standard error names something else than /" << cell.fault->named << "/:\n"
            << run.err;
    }
    const long long accesses = port_accesses(run.err);
    ASSERT_GE(accesses, 0) << "no --stats line:\n" << run.err;
    EXPECT_LE(static_cast<std::uint64_t>(accesses), cell.command->budget + cell.fault->waits * kSclWaitReads);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(cells()), cell_name);

}  // namespace
}  // namespace lptbus::tool::test
