#include "sim/trace/vcd_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace lptbus::sim::trace {
namespace {

TEST(VcdWriter, WritesOnlyChangesWithOneTimeStampPerInstant)
{
    SignalLevels levels{};
    levels[static_cast<std::size_t>(Signal::Scl)] = true;
    levels[static_cast<std::size_t>(Signal::Sda)] = true;
    std::ostringstream out;
    {
        VcdWriter vcd(out, levels, 100);
        vcd.on_signal(150, Signal::Sda, false);
        vcd.on_signal(150, Signal::AdapterSda, true);
        vcd.on_signal(160, Signal::Scl, true);  // already high: left out
        vcd.on_signal(170, Signal::Scl, false);
        vcd.finish(170);
    }

    const std::string text = out.str();
    EXPECT_NE(text.find("$timescale 1 ns $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ! scl $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 \" sda $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 . busy $end"), std::string::npos);
    const std::string end_of_header = "$enddefinitions $end\n";
    const std::string body = text.substr(text.find(end_of_header) + end_of_header.size());
    EXPECT_EQ(body,
              "#100\n$dumpvars\n1!\n1\"\n0#\n0$\n0%\n0&\n0'\n0(\n0)\n0*\n0+\n0,\n0-\n0.\n$end\n"
              "#150\n0\"\n1$\n"
              "#170\n0!\n"
              "#171\n");
}

// Time stamps keep their digits from one to the next and add each step:
// every stamp must read as its time written afresh, across carries into
// the kept digits, a time that grows a digit, steps too long to add and
// times below the kept digits.
TEST(VcdWriter, TimeStampsReadAsTheirTimesAcrossEveryCarry)
{
    const std::uint64_t times[] = {0,          7,          9'999,          10'000,         10'001,
                                   19'999,     20'000,     99'998,         100'003,        109'999,
                                   110'000,    999'999,    1'000'000,      1'000'999,      9'999'999'999,
                                   10'000'000'001, 10'000'009'000, 123'456'789'012, 999'999'999'999'999'999,
                                   1'000'000'000'000'000'000, 1'000'000'000'000'004'000};
    std::ostringstream out;
    {
        VcdWriter vcd(out, SignalLevels{}, 0);
        bool level = false;
        for (const std::uint64_t time : times) {
            level = !level;
            vcd.on_signal(time, Signal::Scl, level);
        }
    }
    std::string expected;
    bool level = false;
    for (const std::uint64_t time : times) {
        level = !level;
        if (time != 0) expected.append("#").append(std::to_string(time)).append("\n");
        expected += level ? "1!\n" : "0!\n";
    }
    const std::string text = out.str();
    const std::string end_of_dump = "$end\n";
    const std::string body = text.substr(text.find(end_of_dump, text.find("$dumpvars")) + end_of_dump.size());
    EXPECT_EQ(body, expected);
}

}  // namespace
}  // namespace lptbus::sim::trace
