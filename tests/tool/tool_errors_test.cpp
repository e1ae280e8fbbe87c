// Exit statuses and what the tool says on standard error when it cannot work.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "display/text.h"
#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

// One case in which the tool refuses to work. Most cases give only the first three fields, because
// `input` and `not_said` have defaults.
struct Refusal {
    // The command-line words handed to `run_tool`, starting with the tool's own options such as
    // `--sim`.
    std::vector<std::string> arguments;
    // The exit status to expect. The case groups use 1 when the bus or a device fails to answer,
    // and 2 for a missing adapter, bad arguments, or a file that cannot be read or written.
    int status;
    // A substring of standard error, not the whole of it. It may therefore stop mid-phrase, as
    // "the display stayed" does, and still match the full reason.
    const char* message;
    std::string input = {};        // standard input: a script for `run -`
    // `nullptr` skips this check. In the table, only the `/proc/version` case sets it, to rule out
    // "No such file or directory".
    const char* not_said = nullptr;  // a wrong reason standard error must not give
};

// gtest calls this overload to name a failing parameter. It prints the command line as
// space-separated words, each followed by a space, instead of a byte dump of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    for (const std::string& argument : refusal.arguments) *out << argument << ' ';
}

// Each `INSTANTIATE_TEST_SUITE_P` value below becomes one `ExitsWithItsStatusAndSaysWhy` test.
class ToolRefusal : public ::testing::TestWithParam<Refusal> {};

// Runs the tool once per case. It checks four things: the status, the expected fragment, the
// absence of the wrong reason, and that standard error starts with the tool's name.
TEST_P(ToolRefusal, ExitsWithItsStatusAndSaysWhy)
{
#if defined(_WIN32)
    // On Windows, a case is skipped if any of its words is a `/dev/` path or
    // `/nonexistent/script`. Other paths in the table, such as `.` or `/proc/version`, still run
    // there.
    for (const std::string& argument : GetParam().arguments) {
        if (argument.starts_with("/dev/") || argument == "/nonexistent/script") {
            GTEST_SKIP() << argument << " is a Linux path";
        }
    }
#endif
    // `input` becomes standard input. It is empty except where a case feeds `run -` a script.
    const ToolRun run = run_tool(GetParam().arguments, GetParam().input);
    EXPECT_EQ(run.status, GetParam().status);
    // `HasSubstr` lets a case name only the part of the message it is about, whatever context the
    // tool adds around it.
    EXPECT_THAT(run.err, ::testing::HasSubstr(GetParam().message));
    // The negative check runs only for cases that name a wrong reason, since most leave `not_said`
    // null.
    if (GetParam().not_said != nullptr) {
        EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr(GetParam().not_said)));
    }
    // `rfind` with start position 0 can only find the prefix at position 0. It returns 0 when
    // standard error begins with "lptbus: " and `npos` otherwise, so an empty or unprefixed
    // message fails. Streaming `run.err` shows the whole text on failure.
    EXPECT_EQ(run.err.rfind("lptbus: ", 0), 0u) << run.err;
}

// Cases are grouped by status under comments. "get 9" sits among bad arguments yet expects 1,
// because 9 is read as the 7-bit address 0x09, which lies in 0x08-0x77 and just has no device.
// `kMaxText + 1` yields the 4097 in the message only when `kMaxText` is 4096. The NUL case builds
// its input with an explicit length, which keeps the embedded `\0` that a `const char*`
// constructor would stop at.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolRefusal,
    ::testing::Values(
        // A device that does not answer: 1.
        Refusal{{"--sim", "get", "5"}, 1, "no expander answered at sub-address 5 (0x7a)"},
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
        Refusal{{"--sim", "get", "9"}, 1, "no device answered at 0x09"},
        Refusal{{"--sim", "get", "0x78"}, 2, "address 0x78 is neither a sub-address 0-7 nor a 7-bit address 0x08-0x77"},
        Refusal{{"--sim", "get", "0", "0x10"}, 2, "0-7 names an expander by its sub-address, which takes no register"},
        Refusal{{"--sim", "set", "3", "0x10", "0x20"}, 2, "0-7 names an expander by its sub-address"},
        Refusal{{"--sim", "set", "0x50"}, 2, "VALUE is required"},
        Refusal{{"--sim", "set", "0x50", "256", "1"}, 2, "REGISTER: register 256 is out of range 0-255"},
        Refusal{{"--sim", "dump", "-r", "0x20-0x10", "0x50"}, 2, "'0x20-0x10' is not FIRST-LAST"},
        Refusal{{"--sim", "dump", "-r", "0x20", "0x50"}, 2, "'0x20' is not FIRST-LAST"},
        Refusal{{"--sim", "--geometry", "12x2", "detect"}, 2, "unknown geometry '12x2' (use one of 8x1, 16x1"},
        Refusal{{"--sim", "lcd", "cursor-to", "2,0"}, 2, "row 2 is outside the 16x2 display"},
        Refusal{{"--sim", "lcd", "cursor-to", "1x3"}, 2, "'1x3' is not ROW,COL"},
        Refusal{{"--sim", "lcd", "direction", "up"}, 2, "up not in {rtl,ltr}"},
        // transfer: 1 for the bus, 2 for the words.
        Refusal{{"--sim", "transfer", "w1@0x51", "0x00"}, 1, "no device answered at 0x51"},
        Refusal{{"--sim", "transfer", "w1@0x20", "0", "r1@0x38"}, 1, "no device answered at 0x20 (message 1)"},
        Refusal{{"--sim", "--nack-data", "0", "transfer", "w2@0x38", "0x12", "0x34"}, 1,
                "the device at 0x38 did not acknowledge byte 1 (0x12)"},
        Refusal{{"--sim", "--scl-stuck-low", "transfer", "r1@0x38"}, 1,
                "SCL stayed low past the clock-stretch bound at 0x38"},
        Refusal{{"--sim", "--scl-stuck-low", "scan"}, 1, "SCL stayed low past the clock-stretch bound at 0x08"},
        Refusal{{"--sim", "dump", "-y", "0x50"}, 1, "no device answered at 0x50 (message 1)"},
        Refusal{{"--sim", "transfer", "r1"}, 2, "'r1': the first message needs an address, e.g. r1@0x50"},
        Refusal{{"--sim", "transfer", "w2@0x50", "0x00"}, 2, "the last write is 1 data byte short"},
        Refusal{{"--sim", "transfer", "w1@0x80", "0"}, 2, "not a 7-bit address 0x00-0x7f"},
        Refusal{{"--sim", "transfer", "w1@0x50", "0x100"}, 2, "'0x100' is not a data byte 0-255"},
        Refusal{{"--sim", "transfer", "x1@0x50"}, 2, "'x1@0x50' is not a message such as w2@0x50 or r8"},
        Refusal{{"--sim", "transfer", "r70000@0x50"}, 2, "the length is not a number 0-65535"},
        Refusal{{"--sim", "transfer"}, 2, "MESSAGES is required"},
        Refusal{{"--sim", "scan", "-q", "-r"}, 2, "-q and -r exclude each other"},
        Refusal{{"--sim", "dump", "0x80"}, 2, "address 0x80 is out of range 0-127"},
        // The i2c-tools' words that lptbus does not take: 2, before anything is sent.
        Refusal{{"--sim", "transfer", "w2@0x50", "0x00", "0x10p"}, 2,
                "i2ctransfer's pseudo-random bytes (p) are not taken"},
        Refusal{{"--sim", "i2cdump", "-y", "1", "0x50", "w"}, 2, "'w': lptbus shows no table of words"},
        Refusal{{"--sim", "i2cdump", "-y", "1", "0x50", "b", "1"}, 2, "lptbus reads no register banks"},
        Refusal{{"--sim", "i2cdetect", "-l"}, 2, "lptbus lists no buses: they are its parallel ports"},
        Refusal{{"--sim", "i2cdetect", "-y", "1", "0x10"}, 2, "i2cdetect takes FIRST and LAST together"},
        Refusal{{"--sim", "i2cset", "-y", "1", "0x50", "0x00", "0x01", "c"}, 2,
                "mode c writes the register number alone"},
        Refusal{{"--sim", "i2cset", "-y", "1", "0x50", "0x00", "0x01", "0x02"}, 2, "mode b writes one VALUE"},
        Refusal{{"--sim", "i2cset", "-y", "-m", "0x0f", "1", "0x50", "0x00", "1", "2", "i"}, 2,
                "a block write is not masked"},
        Refusal{{"--sim", "i2cset", "-y", "1", "0x50", "0x00", "0x10000", "w"}, 2,
                "value 0x10000 is out of range 0-65535"},
        Refusal{{"--sim", "i2cget", "-y", "1", "0x50", "0x00", "b", "4"}, 2, "a LENGTH goes only with mode i"},
        Refusal{{"--sim", "i2cget", "-y", "1", "0x50", "0x00", "x"}, 2, "'x' is not a mode letter"},
        Refusal{{"--sim", "--device", "lm75@0x48:temp=23.5", "i2cset", "-y", "-r", "1", "0x48", "0x00", "0x10"}, 1,
                "wrote 0x10 to register 0x00 of the device at 0x48 and read back 0x17"},
        // --device: 2.
        Refusal{{"--sim", "--device", "eeprom@0x50", "scan"}, 2, "no bus device called 'eeprom' (there are pcf8574"},
        Refusal{{"--sim", "--device", "lm75@0x50", "scan"}, 2, "lm75 cannot sit at 0x50 (0x48-0x4f)"},
        Refusal{{"--sim", "--device", "lm75@0x480", "scan"}, 2, "'0x480' is not a 7-bit address"},
        Refusal{{"--sim", "--device", "lm75", "scan"}, 2, "'lm75' is not NAME@ADDRESS"},
        Refusal{{"--sim", "--device", "lm75@0x48,lm75@0x48", "scan"}, 2, "two devices at 0x48"},
        Refusal{{"--sim", "--device", "pcf8574a@0x38", "scan"}, 2, "cannot build the bench: two devices at 0x38"},
        Refusal{{"--sim", "--device", "lm75@0x48:temp=hot", "scan"}, 2, "lm75 takes temp=DEGREES"},
        Refusal{{"--sim", "--device", "lm75@0x48:temp=nan", "scan"}, 2, "lm75 takes temp=DEGREES"},
        Refusal{{"--sim", "--expanders", "", "detect"}, 2, "'' is not a list of sub-addresses 0-7"},
        Refusal{{"--sim", "timing", "--mode", "1"}, 2, "--mode: 1 not in {standard,fast}"},
        Refusal{{"--device", "lm75@0x48", "scan"}, 2, "--device works only on the virtual bench"},
        Refusal{{"--sim", "set", "3", "300"}, 2, "value 300 is out of range 0-255"},
        Refusal{{"--sim", "set", "3", "0xZZ"}, 2, "value '0xZZ' is not a number"},
        Refusal{{"--sim", "--delay", "-1", "get", "0"}, 2, "delay -1 is out of range 0-8000"},
        Refusal{{"--sim", "--geometry", "17x3", "detect"}, 2, "unknown geometry '17x3'"},
        Refusal{{"--sim", "--port", "0x3BD", "detect"}, 2, "unknown port '0x3BD'"},
        Refusal{{"--sim", "lcd", "print", "x", "--row", "2"}, 2, "row 2 is outside the 16x2 display (rows 0-1)"},
        Refusal{{"--sim", "--geometry", "20x4", "lcd", "print", "x", "--col", "20"}, 2,
                "column 20 is outside the 20x4 display"},
        Refusal{{"--sim", "lcd", "print", "bad \\x4"}, 2, "has a broken escape"},
        // Latin-1 from an old terminal, a lone continuation byte, an overlong
        // slash, a surrogate: no UTF-8, and so no text to show.
        Refusal{{"--sim", "lcd", "print", "caf\xe9"}, 2, "TEXT 'caf\\xE9' is not UTF-8 at byte 3 (0xe9)"},
        Refusal{{"--sim", "lcd", "print", "\x80"}, 2, "is not UTF-8 at byte 0 (0x80)"},
        Refusal{{"--sim", "lcd", "print", "a\xc0\xaf"}, 2, "is not UTF-8 at byte 1 (0xc0)"},
        Refusal{{"--sim", "lcd", "print", "\xed\xa0\x80", "--stream"}, 2, "is not UTF-8 at byte 0 (0xed)"},
        Refusal{{"--sim", "lcd", "print", std::string(kMaxText + 1, 'x')}, 2,
                "TEXT: the text is 4097 characters long; the most it may be is 4096"},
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
        Refusal{{"--sim", "run", "-"}, 2, "cannot read the script '-': line 2 holds a NUL byte: a script is text",
                std::string("get 0\nget\0 1\n", 12)},
        // Files the tool writes: the system's reason, 2.
        Refusal{{"--sim", "--trace", "/dev/full", "get", "0"}, 2,
                "cannot write the trace file '/dev/full': No space left on device"},
        Refusal{{"--sim", "--trace", "/nonexistent/t.vcd", "get", "0"}, 2, "No such file or directory"},
        // A kernel file takes no trace: the reason is its own (no right to
        // write it, or a write that fails), not a missing temporary file.
        Refusal{{"--sim", "--trace", "/proc/version", "get", "0"}, 2, "cannot write the trace file '/proc/version': ",
                {}, "No such file or directory"},
        Refusal{{"--sim", "lcd", "show", "--svg", "/dev/full"}, 2,
                "cannot write the picture '/dev/full': No space left on device"},
        Refusal{{"--sim", "--trace", "", "get", "0"}, 2, "the trace file needs a file name"},
        Refusal{{"--sim", "lcd", "show", "--svg", ""}, 2, "the picture needs a file name"}));

// Input that looks odd and is right all the same.
struct Acceptance {
    // The command-line words, as in `Refusal`.
    std::vector<std::string> arguments;
    // The exit status to expect; every case shown expects 0.
    int status;
    const char* output;  // on standard output or standard error
    // Standard input for the tool. The byte-order-mark case passes its script here.
    std::string input = {};
};

// Names a failing case by its command line, as the `Refusal` overload does.
void PrintTo(const Acceptance& acceptance, std::ostream* out)
{
    for (const std::string& argument : acceptance.arguments) *out << argument << ' ';
}

// Each `Acceptance` value becomes one `TakesItAsMeant` test.
class ToolAcceptance : public ::testing::TestWithParam<Acceptance> {};

// Joins standard output and standard error before matching. A case can then find its text in
// either stream, for example a trace written to `-` next to what `get` prints.
TEST_P(ToolAcceptance, TakesItAsMeant)
{
#if defined(_WIN32)
    // Only `/dev/` paths are skipped on Windows here, which affects the `/dev/stdout` trace case.
    for (const std::string& argument : GetParam().arguments) {
        if (argument.starts_with("/dev/")) GTEST_SKIP() << argument << " is a Linux path";
    }
#endif
    const ToolRun run = run_tool(GetParam().arguments, GetParam().input);
    // Streaming `run.err` shows why an accepted command failed when the status differs.
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_THAT(run.out + run.err, ::testing::HasSubstr(GetParam().output));
}

// "0x7F 1" reads exactly the last display address; starting at 0x70 with length 20 is refused in
// the table above. The byte-order-mark script is the bytes EF BB BF followed by "get 0". It must
// still print 0xff, which is what "get 0" reads on a fresh bench.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolAcceptance,
    ::testing::Values(
        // The last display address is one to read.
        Acceptance{{"--sim", "lcd", "read", "0x7F", "1"}, 0, "\""},
        // A mode's name in any case: this delay is too short for standard
        // mode, and meets fast mode.
        Acceptance{{"--sim", "--delay", "2", "timing", "--mode", "FAST"}, 0, "fast mode (400 kHz): met"},
        // An editor's byte-order mark before the first command.
        Acceptance{{"--sim", "run", "-"}, 0, "0xff\n", "\xEF\xBB\xBFget 0\n"},
        // The trace on standard output, with what the command prints.
        Acceptance{{"--sim", "--trace", "-", "get", "0"}, 0, "$timescale 1 ns $end"},
        Acceptance{{"--sim", "--trace", "/dev/stdout", "get", "0"}, 0, "$timescale 1 ns $end"}));

// `--help` on a subcommand exits 0 and writes to standard output. "backlight" is expected there
// because it is one of `lcd`'s commands.
TEST(ToolHelp, IsNotAnError)
{
    const ToolRun run = run_tool({"lcd", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, ::testing::HasSubstr("backlight"));
}

}  // namespace
}  // namespace lptbus::tool::test
