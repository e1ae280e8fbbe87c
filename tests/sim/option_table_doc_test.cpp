// The bench's options are one table: the bench manual's table of options and
// lptbus_bench.h list exactly its options, a number with its range, and the
// bench's reader holds a number to that range.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "sim/options/bench_option_table.h"
#include "sim/options/bench_options.h"

namespace lptbus::sim {
namespace {

std::string read_text(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> table_names()
{
    std::set<std::string> names;
    for (const BenchOption& option : bench_option_table()) names.emplace(option.name);
    return names;
}

// The manual's "## Options" table: each row's options, and the row.
std::map<std::string, std::string> manual_rows()
{
    const std::string manual = read_text(LPTBUS_SOURCE_DIR "/docs/bench.md");
    const auto from = manual.find("## Options");
    const auto to = manual.find("\n\n", manual.find("| --- |", from));
    std::map<std::string, std::string> rows;
    std::istringstream lines(manual.substr(from, to - from));
    static const std::regex option_name("`(--[a-z-]+)");
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| `")) continue;
        const std::string first = line.substr(0, line.find(" | ", 2));
        for (std::sregex_iterator it(first.begin(), first.end(), option_name), end; it != end; ++it) {
            rows[(*it)[1]] = line;
        }
    }
    return rows;
}

TEST(OptionTable, TheBenchManualHasEachOptionAndEachNumbersRange)
{
    const auto rows = manual_rows();
    std::set<std::string> documented;
    for (const auto& [name, row] : rows) documented.insert(name);
    EXPECT_EQ(documented, table_names());
    for (const BenchOption& option : bench_option_table()) {
        if (option.value != OptionValue::Number) continue;
        const auto row = rows.find(std::string(option.name));
        ASSERT_NE(row, rows.end()) << option.name;
        EXPECT_NE(row->second.find(range_text(option)), std::string::npos) << row->second;
    }
}

TEST(OptionTable, TheBenchHeaderListsEachOption)
{
    const std::string header = read_text(LPTBUS_SOURCE_DIR "/include/lptbus_bench.h");
    const auto from = header.find("wiring, 1000 ns per port access. Options:");
    const std::string list = header.substr(from, header.find("A word with spaces", from) - from);
    for (const std::string& name : table_names()) {
        EXPECT_TRUE(std::regex_search(list, std::regex(name + "\\b"))) << name;
    }
}

TEST(OptionTable, TheReaderHoldsANumberToItsRange)
{
    for (const BenchOption& option : bench_option_table()) {
        if (option.value != OptionValue::Number) continue;
        const std::string name(option.name);
        EXPECT_EQ(parse_bench_options(name + " " + std::to_string(option.highest)).error, "") << name;
        EXPECT_EQ(parse_bench_options(name + " " + std::to_string(option.highest + 1)).error,
                  name + ": '" + std::to_string(option.highest + 1) + "' is not a number " + range_text(option));
        if (option.lowest > 0) {
            EXPECT_NE(parse_bench_options(name + " 0").error, "") << name;
        }
    }
}

}  // namespace
}  // namespace lptbus::sim
