#include "bus/i2c_habits.h"

#include "base/numbers.h"
#include "bus/expander_address.h"
#include "bus/reserved_addresses.h"

namespace lptbus::tool {

namespace {

constexpr const char* kNoBusNumber = "lptbus takes no bus number";

std::string joined(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last)
{
    std::string text;
    for (auto word = first; word != last; ++word) text += " " + *word;
    return text;
}

// "'lptbus i2cset -y 1 0x20', or lptbus's without the bus number ('lptbus set 0x20 ...')"
std::string both_forms(const OwnVerb& verb, const std::vector<std::string>& words, bool yes)
{
    const std::string i2c_tools_line =
        std::string("lptbus ") + verb.i2c_tools_name + (yes ? " -y" : "") + joined(words.begin(), words.end());
    std::string own_line = std::string("lptbus ") + verb.name + joined(words.begin() + 1, words.end());
    if (words.size() - 1 < verb.least_words) own_line += " ...";
    return "give " + std::string(verb.i2c_tools_name) + "'s words to '" + i2c_tools_line + "', or lptbus's without "
           "the bus number ('" + own_line + "')";
}

bool names_sub_address(const OwnVerb& verb, const std::string& word)
{
    return verb.sub_addresses && parse_number(word).value_or(kMaxSubAddress + 1) <= kMaxSubAddress;
}

}  // namespace

std::optional<std::string> bus_number_habit(const OwnVerb& verb, const std::vector<std::string>& words, bool yes)
{
    if (words.empty() || !typed_in_decimal(words.front())) return std::nullopt;
    const std::string& first = words.front();
    const bool too_many = words.size() > verb.most_words;
    if (!yes && !too_many) return std::nullopt;

    if (!yes && names_sub_address(verb, first)) {
        return std::string(kNoBusNumber) + ", and 0-7 names an expander by its sub-address, which takes no "
               "register: if " + first + " is " + verb.i2c_tools_name + "'s bus number, " +
               both_forms(verb, words, yes);
    }
    std::string message = std::string(kNoBusNumber) + ": " +
                           (yes ? "with -y, as in an " + std::string(verb.i2c_tools_name) + " line, "
                                : "with the words after it, ") +
                           first + " reads as the bus number, but lptbus's " + verb.name + " reads its first word as " +
                           verb.first_word + "; " + both_forms(verb, words, yes);
    if (yes && names_sub_address(verb, first) && !too_many) {
        message += "; for the expander at sub-address " + first + ", leave out -y";
    }
    return message;
}

std::string no_words_habit(const char* verb, const char* i2c_tools_name, const std::vector<std::string>& words,
                           bool yes)
{
    return std::string(kNoBusNumber) + ", and " + verb + " takes no words: it is not " + i2c_tools_name +
           ", which is 'lptbus " + i2c_tools_name + (yes ? " -y" : "") + joined(words.begin(), words.end()) + "'";
}

}  // namespace lptbus::tool
