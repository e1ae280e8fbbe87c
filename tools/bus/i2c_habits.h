// The words an i2c-tools user brings to lptbus's own verbs. i2cget, i2cset,
// i2cdump and i2cdetect take a bus number before the address; lptbus's get,
// set, dump and scan take none (one port is one bus) and read a decimal 0-7
// as an expander's sub-address, so `set -y 1 0x20`, half an i2cset line,
// would write 0x20 to the expander at sub-address 1. Such a line is refused
// with a sentence that names the habit and the command that takes it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lptbus::tool {

struct OwnVerb {
    const char* name;            // "set"
    const char* i2c_tools_name;  // "i2cset", which lptbus also has
    const char* first_word;      // what the verb reads its first word as
    std::size_t least_words;     // the fewest words its own form takes
    std::size_t most_words;      // the most it takes with a decimal first word
    bool sub_addresses;          // 0-7 in decimal name the classic expanders
};

// The refusal when the verb's words, as typed, read as an i2c-tools line
// with a bus number: a decimal first word after -y (which only the
// i2c-tools' habit brings), or one followed by more words than lptbus's
// form takes. nullopt when they read as lptbus's own.
std::optional<std::string> bus_number_habit(const OwnVerb& verb, const std::vector<std::string>& words, bool yes);

// For a verb that takes no words at all (detect, which is not i2cdetect):
// the refusal of any, pointing to the i2c-tools verb they belong to.
std::string no_words_habit(const char* verb, const char* i2c_tools_name, const std::vector<std::string>& words,
                           bool yes);

}  // namespace lptbus::tool
