// What an i2c-tools user types, whole or half-typed, run on the bench: each
// line does what the i2c-tools would, or reaches no device and says which
// habit it took for one. Under -v the bench tells every transaction, so the
// output is the bus's own account of what the line did; a script's later
// lines read back what the expanders and the EEPROM hold afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace lptbus::tool::test {
namespace {

using ::testing::HasSubstr;

// The display's expander at sub-address 0 (0x38), another at 1 (0x39), a
// PCF8574 at 0x20 and an erased EEPROM at 0x50.
const std::vector<std::string> kBench = {"--sim", "-v", "--expanders", "0,1", "--device",
                                         "eeprom24c02@0x50,pcf8574@0x20"};
const std::vector<std::string> kScript = {"run", "--keep-going", "-"};

struct Habit {
    const char* name;
    std::vector<std::string> arguments;  // after the bench's options
    const char* input;                   // standard input: the script, or the answer to a question
    int status;
    std::string out;  // everything printed, the bench's transactions included
    const char* err;  // part of standard error; "" for none at all
};

void PrintTo(const Habit& habit, std::ostream* out)
{
    *out << habit.name;
}

std::string habit_name(const ::testing::TestParamInfo<Habit>& case_info)
{
    return case_info.param.name;
}

class ToolI2cHabit : public ::testing::TestWithParam<Habit> {};

TEST_P(ToolI2cHabit, DoesWhatTheI2cToolsDoOrReachesNoDevice)
{
    std::vector<std::string> arguments = kBench;
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ToolRun run = run_tool(arguments, GetParam().input);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    if (*GetParam().err == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_THAT(run.err, HasSubstr(GetParam().err));
    }
}

// The pins of the expanders, read back after the line: still 0xff.
constexpr const char* kExpander1Untouched = "0xff\nS 0x39 R A | ff N | P\n";
constexpr const char* kDisplayUntouched = "0xff\nS 0x38 R A | ff N | P\n";
constexpr const char* kNoBusNumber = "lptbus takes no bus number";
// The EEPROM ignores its address while it stores what was written, and is
// asked again a millisecond later until it answers.
constexpr const char* kWriteCycle =
    "S 0x50 W N | P\nS 0x50 W N | P\nS 0x50 W N | P\nS 0x50 W N | P\nS 0x50 W N | P\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolI2cHabit,
    ::testing::Values(
        // An unfinished i2cset line: bus 1, the expander at 0x20.
        Habit{"set_with_y_and_a_bus_number", kScript, "set -y 1 0x20\nget 1\n", 2, kExpander1Untouched,
              "-:1: lptbus takes no bus number: with -y, as in an i2cset line, 1 reads as the bus number"},
        Habit{"unfinished_i2cset", kScript, "i2cset -y 1 0x20\nget 1\n", 2, kExpander1Untouched,
              "-:1: REGISTER is required"},
        Habit{"i2cset_finished", kScript, "i2cset -y 1 0x20 0x5a\nget 0x20\n", 0,
              "S 0x20 W A | 5a A | P\n0x5a\nS 0x20 R A | 5a N | P\n", ""},
        // 0x00 is the general call to an i2cset user, not sub-address 0.
        Habit{"set_general_call", kScript, "set 0x00 0x55\nget 0\n", 2, kDisplayUntouched,
              "-:1: ADDRESS: address 0x00 is reserved (the general call, which every device may take)"},
        Habit{"get_hex_sub_address", kScript, "get 0x01\n", 2, "", "ADDRESS: address 0x01 is reserved (CBUS)"},
        Habit{"i2cset_general_call", kScript, "i2cset -y 1 0x00 0x06\nget 0\n", 2, kDisplayUntouched,
              "ADDRESS: address 0x00 is reserved"},
        Habit{"transfer_general_call", kScript, "transfer w1@0x00 0x06\nget 0\n", 2, kDisplayUntouched,
              "'w1@0x00': address 0x00 is reserved"},
        Habit{"i2cset_takes_no_a", kScript, "i2cset -y -a 1 0x78 0x00\nget 0\n", 2, kDisplayUntouched,
              "ADDRESS: address 0x78 is reserved (10-bit addressing)"},
        Habit{"i2cget_refuses_a", {"i2cget", "-y", "-a", "1", "0x50"}, "", 2, "", "so it takes no -a"},
        Habit{"dump_reserved", {"dump", "3"}, "", 2, "",
              "dump the one at sub-address 3 by its address, 0x3b"},
        Habit{"sub_address_in_decimal", kScript, "set 1 0x20\nget 1\n", 0,
              "S 0x39 W A | 20 A | P\n0x20\nS 0x39 R A | 20 N | P\n", ""},
        // i2cdetect's bus number is no first address.
        Habit{"scan_with_a_bus_number", {"scan", "-y", "1"}, "", 2, "",
              "lptbus takes no bus number: with -y, as in an i2cdetect line, 1 reads as the bus number"},
        Habit{"scan_from_a_reserved_address", {"scan", "1"}, "", 2, "",
              "FIRST: address 0x01 is reserved (CBUS): scan probes 0x08-0x77 unless -a"},
        Habit{"i2cdetect_range", {"i2cdetect", "-y", "1", "0x4f", "0x50"}, "", 0,
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
              "00:                                                 \n"
              "10:                                                 \n"
              "20:                                                 \n"
              "30:                                                 \n"
              "40:                                              -- \n"
              "50: 50                                              \n"
              "60:                                                 \n"
              "70:                                                 \n"
              "S 0x4f W N | P\nS 0x50 R A | ff N | P\n",
              ""},
        Habit{"i2cdetect_reserved_without_a", {"i2cdetect", "-y", "1", "0x00", "0x10"}, "", 2, "",
              "FIRST: address 0x00 is reserved"},
        // An i2cget line given to get.
        Habit{"get_with_a_bus_number", kScript, "get -y 1 0x50 0x00\n", 2, "", kNoBusNumber},
        Habit{"get_with_a_bus_number_without_y", kScript, "get 1 0x50 0x00\n", 2, "",
              "0-7 names an expander by its sub-address, which takes no register: if 1 is i2cget's bus number"},
        Habit{"i2cget", kScript, "i2cget -y 1 0x50 0x00\n", 0, "0xff\nS 0x50 W A | 00 A | Sr 0x50 R A | ff N | P\n",
              ""},
        Habit{"dump_with_a_bus_number", {"dump", "-y", "1", "0x20"}, "", 2, "", kNoBusNumber},
        Habit{"transfer_with_a_bus_number", {"transfer", "1", "w1@0x20", "0x00"}, "", 2, "",
              "give i2ctransfer's words to 'lptbus i2ctransfer 1 w1@0x20 0x00'"},
        // The bus number is a parallel port.
        Habit{"bus_zero", {"i2cset", "-y", "0", "0x20", "0x00"}, "", 2, "", "BUS: bus 0 is no parallel port"},
        Habit{"bus_of_another_port", {"i2cset", "-y", "2", "0x20", "0x00"}, "", 2, "",
              "no adapter answered on 0x278"},
        Habit{"bus_against_port", {"--port", "2", "i2cset", "-y", "1", "0x20", "0x00"}, "", 2, "",
              "bus 1 is the port at 0x378, and --port names 0x278: give one of them"},
        Habit{"bus_of_another_port_in_a_script", kScript, "i2cset -y 2 0x20 0x00\nget 0x20\n", 2,
              "0xff\nS 0x20 R A | ff N | P\n", "bus 2 is the port at 0x278, and this session drives the port at 0x378"},
        // dump writes register numbers: it asks, and an expander's pins follow them.
        Habit{"dump_answered_no", {"dump", "-r", "0x00-0x01", "0x20"}, "n\n", 0, "",
              "takes each number written as the level of its pins"},
        Habit{"dump_answered_yes", {"dump", "-r", "0x00-0x01", "0x20"}, "y\n", 0,
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
              "00: 00 01                                              .?              \n"
              "S 0x20 W A | 00 A | Sr 0x20 R A | 00 N | P\nS 0x20 W A | 01 A | Sr 0x20 R A | 01 N | P\n",
              "dump will write each register number 0x00-0x01 to the device at 0x20"},
        Habit{"dump_unanswered", {"dump", "0x20"}, "", 2, "", "give -y to go on without the question"},
        Habit{"dump_in_a_script", kScript, "dump 0x20\nget 0x20\n", 2, "0xff\nS 0x20 R A | ff N | P\n",
              "(standard input carries the script), so nothing was sent"},
        Habit{"i2cdump_answered_no", {"i2cdump", "1", "0x38"}, "no\n", 0, "", "i2cdump: nothing was sent"},
        Habit{"i2cset_asks_first", {"i2cset", "1", "0x20", "0x00"}, "\n", 0, "",
              "i2cset will write 0x00 to the device at 0x20, on bus 1 (the port at 0x378)."},
        // An EEPROM read at once after a write to it waits out its write cycle.
        Habit{"eeprom_written_then_read", kScript, "transfer w2@0x50 0x10 0xab\nget 0x50 0x10\n", 0,
              std::string("S 0x50 W A | 10 A | ab A | P\n0xab\n") + kWriteCycle +
                  "S 0x50 W A | 10 A | Sr 0x50 R A | ab N | P\n",
              ""},
        Habit{"i2cset_read_back", {"i2cset", "-y", "-r", "1", "0x50", "0x10", "0x5a"}, "", 0,
              std::string("read back 0x5a, as written\nS 0x50 W A | 10 A | 5a A | P\n") + kWriteCycle +
                  "S 0x50 W A | 10 A | Sr 0x50 R A | 5a N | P\n",
              ""},
        // Mode letters.
        Habit{"get_word", {"get", "0x50", "0x00", "w"}, "", 0,
              "0xffff\nS 0x50 W A | 00 A | Sr 0x50 R A | ff A | ff N | P\n", ""},
        Habit{"get_smbus_block", {"get", "0x50", "0x00", "s"}, "", 2, "",
              "MODE: 's': an SMBus block read takes its length from the device's first byte"},
        Habit{"i2cget_pec", {"i2cget", "-y", "1", "0x50", "0x00", "bp"}, "", 2, "",
              "'bp': the p asks for PEC (SMBus packet error checking), which lptbus does not compute"},
        // detect is not i2cdetect.
        Habit{"detect_with_a_bus_number", {"detect", "-y", "1"}, "", 2, "",
              "detect takes no words: it is not i2cdetect, which is 'lptbus i2cdetect -y 1'"},
        Habit{"detect_with_i2cdetect_options", {"detect", "-a"}, "", 2, "",
              "-a; detect takes lptbus's words: i2cdetect's, its options among them, go to 'lptbus i2cdetect'"},
        Habit{"set_with_i2cset_options", kScript, "set -r 0x20 0x00\nget 0x20\n", 2, "0xff\nS 0x20 R A | ff N | P\n",
              "-r; set takes lptbus's words: i2cset's, its options among them, go to 'lptbus i2cset'"}),
    habit_name);

}  // namespace
}  // namespace lptbus::tool::test
