// scan, transfer and dump: any 7-bit address, in the manner of i2c-tools;
// the modes of get, set and the i2c-tools' verbs; the bench devices they
// talk to; --stats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <unistd.h>

#include "sigrok_cli.h"
#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;

const std::string kBench = "pcf8574@0x20,eeprom24c02@0x50,lm75@0x48:temp=-25";

TEST(ToolScan, ShowsEveryDeviceInTheGrid)
{
    // The display's expander at 0x38, a classic one at 0x3B; the EEPROM is
    // probed by reading, the rest by quick writes.
    const ToolRun run = run_tool({"--sim", "--expanders", "0,3", "--device", kBench, "scan"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
              "00:                         -- -- -- -- -- -- -- -- \n"
              "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
              "20: 20 -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
              "30: -- -- -- -- -- -- -- -- 38 -- -- 3b -- -- -- -- \n"
              "40: -- -- -- -- -- -- -- -- 48 -- -- -- -- -- -- -- \n"
              "50: 50 -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
              "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
              "70: -- -- -- -- -- -- -- --                         \n");
}

TEST(ToolScan, ProbesAsAskedOverTheRangeAsked)
{
    const ToolRun usual = run_tool({"--sim", "-v", "--device", kBench, "scan", "0x4F", "0x50"});
    ASSERT_EQ(usual.status, 0) << usual.err;
    EXPECT_THAT(usual.out, HasSubstr("40:                                              -- \n"
                                     "50: 50                                              \n"
                                     "60:"));
    EXPECT_THAT(usual.out, HasSubstr("S 0x4f W N | P\nS 0x50 R A | ff N | P\n"));

    const ToolRun quick = run_tool({"--sim", "-v", "--device", kBench, "scan", "-q", "0x50", "0x50"});
    EXPECT_THAT(quick.out, HasSubstr("S 0x50 W A | P\n"));
    const ToolRun read = run_tool({"--sim", "-v", "--device", kBench, "scan", "-r", "0x20", "0x20"});
    EXPECT_THAT(read.out, HasSubstr("S 0x20 R A | ff N | P\n"));
    const ToolRun all = run_tool({"--sim", "scan", "-a"});
    EXPECT_THAT(all.out, HasSubstr("00: -- -- -- -- -- -- -- --"));
    EXPECT_THAT(all.out, HasSubstr("70: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"));
}

TEST(ToolTransfer, PrintsEachReadMessageOnALineAndShowsTheRepeatedStart)
{
    const ToolRun run = run_tool(
        {"--sim", "-v", "--device", kBench, "transfer", "w1@0x48", "0x00", "r2", "w1", "3", "r2@0x48"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "0xe7 0x00\n"
              "0x50 0x00\n"
              "S 0x48 W A | 00 A | Sr 0x48 R A | e7 A | 00 N | Sr 0x48 W A | 03 A | Sr 0x48 R A | 50 A | 00 N | P\n");
}

// The page that `dump` shows, written in two page writes (at 1 ms per
// access the EEPROM's 5 ms write cycle is over before the next command).
TEST(ToolDump, ShowsWhatWasWrittenByteByByteAndInSequence)
{
    const std::string script =
        "transfer w9@0x50 0x00 0x48 0x65 0x6c 0x6c 0x6f 0x2c 0x20 0x77\n"
        "transfer w9@0x50 0x08 0x6f 0x72 0x6c 0x64 0x21 0x00 0x01 0x7f\n"
        "dump -y 0x50\n"
        "dump -y --sequential 0x50\n";
    const ToolRun run = run_tool({"--sim", "--access-ns", "1000000", "--device", kBench, "run", "-"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string table =
        "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
        "00: 48 65 6c 6c 6f 2c 20 77 6f 72 6c 64 21 00 01 7f    Hello, world!.??\n";
    for (const char* row : {"10", "20", "30", "40", "50", "60", "70", "80", "90", "a0", "b0", "c0", "d0", "e0", "f0"}) {
        table += std::string(row) + ": ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff    ................\n";
    }
    EXPECT_EQ(run.out, table + table);
}

TEST(ToolDump, ShowsRegistersThatRefuseAReadAsXX)
{
    // The LM75 has four registers; its pointer takes the low two bits of
    // any register number, so every row repeats them.
    const ToolRun run = run_tool({"--sim", "--device", kBench, "dump", "-y", "0x48"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("00: e7 00 4b 50 e7 00 4b 50 e7 00 4b 50 e7 00 4b 50    ?.KP?.KP?.KP?.KP\n"));
    // An expander that answers its address but takes no register number:
    // the table, and a failure, since nothing could be read.
    const ToolRun refusing = run_tool({"--sim", "--nack-data", "0", "dump", "-y", "0x38"});
    EXPECT_EQ(refusing.status, 1);
    EXPECT_THAT(refusing.out, HasSubstr("f0: XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX    XXXXXXXXXXXXXXXX\n"));
    EXPECT_THAT(refusing.err, HasSubstr("the device at 0x38 answers its address but did not acknowledge a single"));
}

// i2cget's, i2cset's, i2cdump's and i2ctransfer's modes and suffixes, on the
// wire: the LM75 (23.5 degrees) gives its temperature register low byte
// last, so a word read shows it swapped, as i2cget shows it.
struct ModeCase {
    const char* name;
    std::vector<std::string> words;
    const char* out;  // what the command prints, then the bench's transactions
};

void PrintTo(const ModeCase& mode, std::ostream* out)
{
    *out << mode.name;
}

class ToolMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ToolMode, SendsWhatTheModeSends)
{
    std::vector<std::string> arguments = {"--sim", "-v", "--device",
                                          "eeprom24c02@0x50,pcf8574@0x20,lm75@0x48:temp=23.5"};
    arguments.insert(arguments.end(), GetParam().words.begin(), GetParam().words.end());
    const ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
}

std::string mode_name(const ::testing::TestParamInfo<ModeCase>& case_info)
{
    return case_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolMode,
    ::testing::Values(
        ModeCase{"get_word", {"get", "0x48", "0x00", "w"},
                 "0x8017\nS 0x48 W A | 00 A | Sr 0x48 R A | 17 A | 80 N | P\n"},
        ModeCase{"get_byte_after_a_stop", {"get", "0x48", "0x00", "c"},
                 "0x17\nS 0x48 W A | 00 A | P\nS 0x48 R A | 17 N | P\n"},
        ModeCase{"i2cget_block", {"i2cget", "-y", "1", "0x48", "0x02", "i", "2"},
                 "0x4b 0x00\nS 0x48 W A | 02 A | Sr 0x48 R A | 4b A | 00 N | P\n"},
        ModeCase{"set_i2c_block", {"set", "0x50", "0x00", "0x01", "0x02", "0x03", "i"},
                 "S 0x50 W A | 00 A | 01 A | 02 A | 03 A | P\n"},
        ModeCase{"i2cset_smbus_block", {"i2cset", "-y", "1", "0x50", "0x00", "1", "2", "s"},
                 "S 0x50 W A | 00 A | 02 A | 01 A | 02 A | P\n"},
        ModeCase{"i2cset_word", {"i2cset", "-y", "1", "0x50", "0x00", "0x1234", "w"},
                 "S 0x50 W A | 00 A | 34 A | 12 A | P\n"},
        ModeCase{"i2cset_short_write", {"i2cset", "-y", "1", "0x20", "0x5a"}, "S 0x20 W A | 5a A | P\n"},
        ModeCase{"i2cset_mask", {"i2cset", "-y", "-m", "0x0f", "1", "0x20", "0x05", "c"},
                 "S 0x20 R A | ff N | P\nS 0x20 W A | f5 A | P\n"},
        ModeCase{"i2cset_word_read_back", {"i2cset", "-y", "-r", "1", "0x48", "0x02", "0x10", "w"},
                 "read back 0x0010, as written\nS 0x48 W A | 02 A | 10 A | 00 A | P\n"
                 "S 0x48 W A | 02 A | Sr 0x48 R A | 10 A | 00 N | P\n"},
        ModeCase{"i2cdump_blocks", {"i2cdump", "-y", "-r", "0x00-0x03", "1", "0x48", "i"},
                 "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                 "00: 17 80 17 80                                        ????            \n"
                 "S 0x48 W A | 00 A | Sr 0x48 R A | 17 A | 80 A | 17 A | 80 N | P\n"},
        ModeCase{"i2cdump_consecutive", {"i2cdump", "-y", "-r", "0x00-0x01", "1", "0x48", "c"},
                 "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                 "00: 17 17                                              ??              \n"
                 "S 0x48 W A | 00 A | P\nS 0x48 R A | 17 N | P\nS 0x48 R A | 17 N | P\n"},
        ModeCase{"transfer_counting_up", {"transfer", "w4@0x50", "0x00", "0x10+"},
                 "S 0x50 W A | 00 A | 10 A | 11 A | 12 A | P\n"},
        ModeCase{"transfer_counting_down", {"transfer", "w4@0x50", "0x00", "0x10-"},
                 "S 0x50 W A | 00 A | 10 A | 0f A | 0e A | P\n"},
        ModeCase{"i2ctransfer_same_byte", {"i2ctransfer", "-y", "1", "w4@0x50", "0x00", "0x41=", "r1"},
                 "0xff\nS 0x50 W A | 00 A | 41 A | 41 A | 41 A | Sr 0x50 R A | ff N | P\n"}),
    mode_name);

TEST(ToolTransfer, ARepeatedStartRegisterReadDecodesWithSigrok)
{
    if (!lptbus::test::sigrok_installed()) GTEST_SKIP() << "sigrok-cli is not installed";
    const std::string path = scratch_file("register_read_" + std::to_string(getpid()) + ".vcd");
    const ToolRun run =
        run_tool({"--sim", "--device", kBench, "--trace", path, "transfer", "w1@0x50", "0x00", "r2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0xff 0xff\n");
    EXPECT_EQ(lptbus::test::sigrok_decode(path),
              "Start\nAddress write: 50\nACK\nData write: 00\nACK\n"
              "Start repeat\nAddress read: 50\nACK\nData read: FF\nACK\nData read: FF\nNACK\nStop\n");
    std::remove(path.c_str());
}

TEST(ToolStats, FollowEachLineOfAScript)
{
    const ToolRun run = run_tool({"--sim", "--stats", "--access-ns", "500", "run", "-"},
                                 "set 0 0xFF\ntransfer w1@0x38 0xFF r1 r1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::regex line(
        "stats: ([0-9]+) port accesses, ([0-9]+) transactions?, ([0-9]+\\.[0-9]{3}) ms at 500 ns per access\n");
    std::smatch first;
    ASSERT_TRUE(std::regex_search(run.err, first, line)) << run.err;
    EXPECT_EQ(first[2], "1");
    const std::string rest = first.suffix();
    std::smatch second;
    ASSERT_TRUE(std::regex_search(rest, second, line)) << run.err;
    EXPECT_EQ(second[2], "1") << "one transaction, however many messages";
    EXPECT_NEAR(std::stod(second[3]), std::stod(second[1]) * 500 / 1e6, 0.001);
    EXPECT_FALSE(std::regex_search(std::string(second.suffix()), line)) << "nothing for `run` itself";
}

}  // namespace
}  // namespace lptbus::tool::test
