#include "options/bench_words.h"

#include "sim/options/bench_options.h"

namespace lptbus::tool {

namespace {

// The words are built by appending: GCC 12 at -O3 mistakes a literal put
// before a temporary string for an overlapping copy.
void add(std::string& words, std::string_view name, const std::string& value)
{
    if (!words.empty()) words += ' ';
    words.append(name);
    if (value.empty()) return;
    words.append(" ").append(sim::quote_word(value));
}

}  // namespace

std::string bench_words(const GlobalOptions& options)
{
    std::string words;
    // The tool's bench always has the expander at sub-address 0.
    const auto expanders = options.bench.given.find("--expanders");
    add(words, "--expanders", expanders == options.bench.given.end() ? "0" : expanders->second + ",0");
    for (const auto& [name, value] : options.bench.given) {
        if (name != "--expanders") add(words, name, value);
    }
    add(words, "--geometry", options.geometry);
    add(words, "--lcd", options.lcd);
    return words;
}

}  // namespace lptbus::tool
