// The bench library through its C++ cover: a bench is built from the tool's
// option words, stands in front of the library while installed, and tells
// what the display shows and what the bus carried.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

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
    EXPECT_THAT(bench->transactions(), HasSubstr("S 0x3b W A | 55 A | P"));
    EXPECT_THAT(bench->timing(), HasSubstr("display: no datasheet violations"));
    EXPECT_GT(bench->accesses(), 0u);
    EXPECT_GT(bench->time_ns(), 0u);
    EXPECT_THAT(bench->report(), HasSubstr("nothing that looks like a fault of the program"));
    EXPECT_THAT(bench->report(true), StartsWith("{\"picture\": "));
    EXPECT_THAT(bench->svg(), HasSubstr("<svg"));
}

// lcd_write_str takes the display's codes: UTF-8 text reaches the glass as
// its bytes, which the report points out, where the UTF-8 call does not.
TEST(VirtualBench, ItsReportPointsOutUtf8WrittenAsDisplayCodes)
{
    struct Written {
        void (*write)();
        const char* said;
        std::uint64_t characters;
    };
    for (const Written& written : {
             Written{[] { lcd_write_str("25\u00B0C \u2192"); },
                     "text in UTF-8 written as display codes, 2 times (the first \"\u00B0\")", 2},
             Written{[] {
                         lptbus_lcd lcd{};
                         lptbus_lcd_pins pins{};
                         lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
                         lptbus_lcd_setup(&lcd, 0x38, &pins, 16, 2);
                         lptbus_lcd_print_at(&lcd, 0, 0, "25\u00B0C \u2192");
                     },
                     "nothing that looks like a fault of the program", 0}}) {
        auto bench = lptbus::VirtualBench::create("");
        ASSERT_TRUE(bench) << lptbus::VirtualBench::last_error();
        {
            const auto installed = bench->install();
            ASSERT_EQ(init_iic(0), 0x378);
            lcd_init();
            written.write();
        }
        EXPECT_THAT(bench->report(), HasSubstr(written.said));
        EXPECT_THAT(bench->report(true), HasSubstr("\"raw_utf8_characters\": " + std::to_string(written.characters)));
    }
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
                      BadOptions{"--no-lcd=1", "takes no value"},
                      BadOptions{"--bogus 1", "unknown option --bogus"},
                      // An unknown word is named as such, even where a value would follow.
                      BadOptions{"--foo", "unknown option --foo"},
                      BadOptions{"--geometry 20x4 --foo", "unknown option --foo"},
                      BadOptions{"expanders 0", "'expanders' is not an option"},
                      // A quote left open does not run to the end of the text.
                      BadOptions{"--trace 'my trace.vcd --geometry 20x4", "a quote (') is never closed"},
                      BadOptions{"--lcd \"0x27:backpack", "a quote (\") is never closed"},
                      // The glasses are the library's own table.
                      BadOptions{"--geometry 17x3",
                                 "'17x3' is not one of 8x1, 16x1, 20x1, 24x1, 40x1, 8x2, 16x2, 20x2, 24x2, 40x2, "
                                 "16x4 or 20x4"},
                      BadOptions{"--trace ''", "the trace file needs a file name"},
                      BadOptions{"--force=yes", "--force takes no value"}));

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
    ASSERT_TRUE(bench->stop_vcd()) << lptbus::VirtualBench::last_error();
    std::stringstream text;
    {
        std::ifstream file(path);
        text << file.rdbuf();
    }  // closed first: Windows removes no file that is still open
    std::filesystem::remove(path);
    EXPECT_THAT(text.str(), HasSubstr("$enddefinitions"));
    EXPECT_EQ(bench->start_vcd("/no/such/folder/x.vcd"), lptbus::Status(lptbus::Error::system));
    EXPECT_THAT(lptbus::VirtualBench::last_error(),
                HasSubstr("cannot write the trace file '/no/such/folder/x.vcd': No such file or directory"));
}

TEST(VirtualBench, HandsOutTheEventsItsBusMonitorDecoded)
{
    auto bench = lptbus::VirtualBench::create("--expanders 0,3");
    ASSERT_TRUE(bench);
    const auto installed = bench->install();
    ASSERT_EQ(init_iic(0), 0x378);
    bench->clear_events();
    ASSERT_EQ(iic_tx_pcf8574(0x55, 3), 1);
    std::vector<std::pair<int, int>> seen;
    for (const lptbus_bench_event& event : bench->events()) seen.emplace_back(event.kind, event.byte);
    const std::vector<std::pair<int, int>> expected = {
        {LPTBUS_BENCH_EVENT_START, 0},      {LPTBUS_BENCH_EVENT_ADDRESS_WRITE, 0x76},
        {LPTBUS_BENCH_EVENT_ACK, 0},        {LPTBUS_BENCH_EVENT_DATA_WRITE, 0x55},
        {LPTBUS_BENCH_EVENT_ACK, 0},        {LPTBUS_BENCH_EVENT_STOP, 0},
    };
    EXPECT_EQ(seen, expected);
    const auto events = bench->events();
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LT(events[i - 1].time_ns, events[i].time_ns);
    // Fewer places than events: the count still says how many there are.
    lptbus_bench_event first{};
    EXPECT_EQ(lptbus_bench_events(bench->handle(), &first, 1), expected.size());
    EXPECT_EQ(first.kind, LPTBUS_BENCH_EVENT_START);
}

TEST(VirtualBench, PinsReadAndPullLikeAnExpanderOnTheDesk)
{
    auto bench = lptbus::VirtualBench::create("--expanders 0,3 --no-lcd");
    ASSERT_TRUE(bench);
    const auto installed = bench->install();
    ASSERT_EQ(init_iic(0), 0x378);
    ASSERT_EQ(iic_tx_pcf8574(0x0F, 3), 1);
    EXPECT_EQ(bench->pins(0x3B).value(), 0x0F);
    ASSERT_TRUE(bench->pull_pins(0x3B, 0x03));
    EXPECT_EQ(bench->pins(0x3B).value(), 0x0C);
    EXPECT_EQ(bench->pins(0x20).status(), lptbus::Status(lptbus::Error::argument));  // nothing there
    EXPECT_EQ(bench->pins(0x80).status(), lptbus::Status(lptbus::Error::argument));
    EXPECT_EQ(lptbus_bench_pull_pins(bench->handle(), 0x3B, 0x100), LPTBUS_ERROR_ARGUMENT);
    deinit_iic();
    EXPECT_THAT(bench->report(), HasSubstr("no display"));
}

TEST(VirtualBench, FaultsChangeWhileItRunsAndOnlyFaultWordsAreTaken)
{
    auto bench = lptbus::VirtualBench::create("--expanders 0,1");
    ASSERT_TRUE(bench);
    const auto installed = bench->install();
    ASSERT_EQ(init_iic(0), 0x378);
    ASSERT_TRUE(bench->set_faults("--absent 1"));
    EXPECT_EQ(iic_tx_pcf8574(0x00, 1), 0);
    ASSERT_TRUE(bench->set_faults(""));
    EXPECT_EQ(iic_tx_pcf8574(0x00, 1), 1);
    for (const char* words : {"--geometry 20x4", "--absent 9", "--scl-stretch-ns"}) {
        EXPECT_EQ(bench->set_faults(words), lptbus::Status(lptbus::Error::argument)) << words;
    }
    EXPECT_THAT(lptbus::VirtualBench::last_error(), HasSubstr("--scl-stretch-ns needs a value"));
    EXPECT_EQ(iic_tx_pcf8574(0x00, 1), 1);  // a refused change leaves the faults as they were
}

TEST(VirtualBench, HandsItsServicesToAHostThatInstallsThemItself)
{
    auto bench = lptbus::VirtualBench::create();
    ASSERT_TRUE(bench);
    lptbus_platform services{};
    unsigned long long (*now_ns)(void*) = nullptr;
    void* clock = nullptr;
    ASSERT_EQ(lptbus_bench_services(bench->handle(), &services, &now_ns, &clock), LPTBUS_OK);
    lptbus_platform before{};
    lptbus_get_platform(&before);
    lptbus_set_platform(&services);
    EXPECT_EQ(init_iic(0), 0x378);
    deinit_iic();
    lptbus_set_platform(&before);
    EXPECT_EQ(now_ns(clock), bench->time_ns());
    EXPECT_GT(bench->accesses(), 0u);
    EXPECT_EQ(lptbus_bench_services(nullptr, &services, &now_ns, &clock), LPTBUS_ERROR_ARGUMENT);
}

TEST(VirtualBench, ListsTheDevicesItCanFit)
{
    std::vector<std::string> names;
    const char* name = nullptr;
    const char* description = nullptr;
    int lowest = -1;
    int highest = -1;
    for (size_t i = 0; lptbus_bench_device_type(i, &name, &description, &lowest, &highest) == LPTBUS_OK; ++i) {
        names.emplace_back(name);
        EXPECT_STRNE(description, "");
        EXPECT_LE(lowest, highest);
        EXPECT_LE(highest, 0x7F);
    }
    EXPECT_THAT(names, ::testing::IsSupersetOf({"pcf8574", "pcf8574a", "eeprom24c02", "lm75"}));
}

}  // namespace
