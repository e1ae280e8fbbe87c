// The glasses a bench takes are the library's own table: the list in
// docs/bench.md and in lptbus_bench.h is that table, in its order, and the
// bench's refusal names it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "sim/options/bench_options.h"
#include "sim/config.h"

namespace lptbus::sim {
namespace {

std::string read_text(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text from `start` to `end`, comment stars and runs of spaces made one space.
std::string between(const std::string& text, const std::string& start, const std::string& end)
{
    const auto from = text.find(start);
    if (from == std::string::npos) return {};
    const auto to = text.find(end, from + start.size());
    const std::string found = text.substr(from + start.size(), to - from - start.size());
    return std::regex_replace(std::regex_replace(found, std::regex(R"(\n \*)"), " "), std::regex(" +"), " ");
}

TEST(GlassList, TheBenchManualListsTheLibrarysGlasses)
{
    const std::string manual = read_text(LPTBUS_SOURCE_DIR "/docs/bench.md");
    const std::string row = between(manual, "| `--geometry WxH` | ", ": the glasses");
    EXPECT_EQ(std::regex_replace(row, std::regex(" \\(default\\)"), ""), Geometry::names_phrase());
}

TEST(GlassList, TheBenchHeaderListsTheLibrarysGlasses)
{
    const std::string header = read_text(LPTBUS_SOURCE_DIR "/include/lptbus_bench.h");
    EXPECT_EQ(between(header, "--geometry WxH", " (the glasses"), " " + Geometry::names_phrase());
}

TEST(GlassList, TheBenchsRefusalNamesThem)
{
    EXPECT_EQ(parse_bench_options("--geometry 17x3").error,
              "--geometry: '17x3' is not one of " + Geometry::names_phrase());
}

}  // namespace
}  // namespace lptbus::sim
