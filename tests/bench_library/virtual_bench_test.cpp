// The bench library through its C++ cover: a bench is built from the tool's
// option words, stands in front of the library while installed, and tells
// what the display shows and what the bus carried.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lptbus_bench.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(VirtualBench, TheClassicFunctionsWriteOnItsDisplayWhileInstalled)
{
    auto bench = lptbus::VirtualBench::create("--geometry 20x4 --expanders 0,3");
    ASSERT_TRUE(bench) << lptbus::VirtualBench::last_error();
    {
        const auto installed = bench->install();
        ASSERT_EQ(init_iic(0), 0x378);
        EXPECT_EQ(iic_tx_pcf8574(0x55, 3), 1);
        lcd_init();
        lcd_write_str("Hello, bench");
        deinit_iic();
    }
    EXPECT_THAT(bench->picture(), StartsWith("+--------------------+\n|Hello, bench        |\n"));
    EXPECT_THAT(bench->transactions(), HasSubstr("S 76 W A | 55 A | P"));
    EXPECT_THAT(bench->timing(), HasSubstr("display: no datasheet violations"));
    EXPECT_GT(bench->accesses(), 0u);
    EXPECT_GT(bench->time_ns(), 0u);
    EXPECT_THAT(bench->report(), HasSubstr("nothing that looks like a fault of the program"));
    EXPECT_THAT(bench->report(true), StartsWith("{\"picture\": "));
    EXPECT_THAT(bench->svg(), HasSubstr("<svg"));
}

struct BadOptions {
    const char* options;
    const char* said;  // part of the error
};

class RefusedOptions : public ::testing::TestWithParam<BadOptions> {};

TEST_P(RefusedOptions, MakeNoBenchAndSayWhy)
{
    const auto bench = lptbus::VirtualBench::create(GetParam().options);
    EXPECT_EQ(bench.status(), lptbus::Status(lptbus::Error::argument));
    EXPECT_THAT(lptbus::VirtualBench::last_error(), HasSubstr(GetParam().said));
}

INSTANTIATE_TEST_SUITE_P(
    Words, RefusedOptions,
    ::testing::Values(BadOptions{"--geometry 7x7", "--geometry: '7x7'"},
                      BadOptions{"--expanders 0,9", "--expanders: '0,9'"},
                      BadOptions{"--device lm75@0x20", "lm75 cannot sit at 0x20"},
                      BadOptions{"--device pcf8574@0x20,pcf8574@0x20", "two devices at 0x20"},
                      BadOptions{"--lcd 0x27:sideways", "'sideways' is no wiring"},
                      BadOptions{"--access-ns", "--access-ns needs a value"},
                      BadOptions{"--display-busy=yes", "takes no value"},
                      BadOptions{"--bogus 1", "'--bogus' is no bench option"}));

TEST(VirtualBench, FaultsShowInWhatTheLibraryGets)
{
    auto bench = lptbus::VirtualBench::create("--display-busy --absent 1 --expanders 0,1");
    ASSERT_TRUE(bench);
    const auto installed = bench->install();
    ASSERT_EQ(init_iic(0), 0x378);
    EXPECT_EQ(iic_tx_pcf8574(0x00, 1), 0);
    lcd_init();
    EXPECT_GT(bench->busy_timeouts(), 0u);
    EXPECT_THAT(bench->console(), HasSubstr("TimeOut busy\n"));
    EXPECT_THAT(bench->report(), HasSubstr("writes to 0x39 (address byte 0x72), where no device answers: once"));
}

TEST(VirtualBench, RecordsAVcdWhileAsked)
{
    const auto path = (std::filesystem::temp_directory_path() / "lptbus-virtual-bench-test.vcd").string();
    auto bench = lptbus::VirtualBench::create();
    ASSERT_TRUE(bench);
    const auto installed = bench->install();
    ASSERT_TRUE(bench->start_vcd(path));
    ASSERT_EQ(init_iic(0), 0x378);
    bench->stop_vcd();
    std::stringstream text;
    {
        std::ifstream file(path);
        text << file.rdbuf();
    }  // closed first: Windows removes no file that is still open
    std::filesystem::remove(path);
    EXPECT_THAT(text.str(), HasSubstr("$enddefinitions"));
    EXPECT_EQ(bench->start_vcd("/no/such/folder/x.vcd"), lptbus::Status(lptbus::Error::system));
}

}  // namespace
