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

}  // namespace
}  // namespace lptbus::sim::trace
