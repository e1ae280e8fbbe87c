#include "cli/completion_words.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include <CLI/CLI.hpp>

#include "bus/register_modes.h"
#include "options/device_list.h"
#include "options/lcd_choice.h"
#include "sim/config.h"

namespace lptbus::tool {

namespace {

constexpr char kOptionMark = '-';
constexpr char kValueMark = '=';
constexpr std::size_t kPlaceholderCapitals = 3;  // DEVICE, NAME: a value to type, not a word

bool is_option(std::string_view word)
{
    return word.size() > 1 && word.front() == kOptionMark;
}

// The word being completed asks for option names from its first '-' on.
bool starts_option(std::string_view word)
{
    return !word.empty() && word.front() == kOptionMark;
}

bool is_placeholder(std::string_view word)
{
    std::size_t capitals = 0;
    for (const char c : word) {
        capitals = std::isupper(static_cast<unsigned char>(c)) != 0 ? capitals + 1 : 0;
        if (capitals == kPlaceholderCapitals) return true;
    }
    return false;
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.emplace_back(text);
    return parts;
}

// "{on,off}" (CLI::IsMember) or "auto|1|2|0x378"; "ppdev[:DEVICE]" offers "ppdev".
std::vector<std::string> words_of_validator(std::string_view description)
{
    std::vector<std::string> alternatives;
    if (description.size() > 2 && description.front() == '{' && description.back() == '}') {
        alternatives = split(description.substr(1, description.size() - 2), ',');
    } else if (description.find('|') != std::string_view::npos) {
        alternatives = split(description, '|');
    }
    std::vector<std::string> words;
    for (std::string& word : alternatives) {
        word = word.substr(0, word.find('['));
        if (!word.empty() && !is_placeholder(word)) words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> fixed_words(CLI::Option& option)
{
    std::vector<std::string> words;
    for (int index = 0;; ++index) {
        const CLI::Validator* validator = nullptr;
        try {
            validator = option.get_validator(index);
        } catch (const CLI::OptionNotFound&) {
            return words;
        }
        for (std::string& word : words_of_validator(validator->get_description())) words.push_back(std::move(word));
    }
}

bool takes_value(const CLI::Option& option)
{
    return option.get_expected_min() > 0;  // a flag expects none
}

CLI::App* find_command(CLI::App& app, const std::string& name)
{
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (!command->get_disabled() && command->check_name(name)) return command;
    }
    return nullptr;
}

// Options of a command and of the ones around it: the tool's options work
// after the command too.
CLI::Option* find_option(const std::vector<CLI::App*>& chain, const std::string& name)
{
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (CLI::Option* option = (*it)->get_option_no_throw(name)) return option;
    }
    return nullptr;
}

void add_word(std::string word, std::vector<std::string>& words)
{
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
}

// Each command has its own --help: offered once.
void add_option_names(const CLI::App& app, std::vector<std::string>& words)
{
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional() || option->get_group().empty()) continue;
        for (const std::string& name : option->get_lnames()) add_word("--" + name, words);
        for (const std::string& name : option->get_snames()) add_word("-" + name, words);
    }
}

CLI::Option* positional(CLI::App& app, std::size_t index)
{
    std::vector<CLI::Option*> positionals = app.get_options([](const CLI::Option* o) { return o->get_positional(); });
    if (positionals.empty()) return nullptr;
    if (index < positionals.size()) return positionals[index];
    CLI::Option* last = positionals.back();
    return last->get_expected_max() > 1 ? last : nullptr;
}

// Values that no validator lists, from the tables the tool checks them with.
struct OptionWords {
    std::string_view option;
    std::vector<std::string> (*words)(const std::string& typing);
};
std::vector<std::string> geometry_words(const std::string&)
{
    return sim::Geometry::names();
}

constexpr OptionWords kOptionWords[] = {
    {"--device", device_list_words},
    {"--geometry", geometry_words},
    {"--lcd", lcd_choice_words},
};

// Positionals whose words no validator can list: i2cset's values end in a
// mode letter, which may come next wherever a value may.
struct PositionalWords {
    std::string_view command;
    std::string_view positional;
    std::string_view words;  // "a|b|c"
};
constexpr PositionalWords kPositionalWords[] = {
    {"set", "VALUE", kWriteModeLetters},
    {"i2cset", "VALUE", kWriteModeLetters},
};

std::vector<std::string> positional_words(const CLI::App& command, CLI::Option& option)
{
    for (const PositionalWords& listed : kPositionalWords) {
        if (command.get_name() == listed.command && option.get_name() == listed.positional) {
            return split(listed.words, '|');
        }
    }
    return fixed_words(option);
}

}  // namespace

std::vector<std::string> completion_words(CLI::App& app, const std::vector<std::string>& words)
{
    std::vector<CLI::App*> chain{&app};
    CLI::Option* awaiting_value = nullptr;
    std::size_t positionals_given = 0;
    const std::size_t typed = words.empty() ? 0 : words.size() - 1;
    for (std::size_t i = 0; i < typed; ++i) {
        const std::string& word = words[i];
        if (awaiting_value != nullptr) {
            awaiting_value = nullptr;
        } else if (is_option(word)) {
            CLI::Option* option = find_option(chain, word.substr(0, word.find(kValueMark)));
            if (option != nullptr && takes_value(*option) && word.find(kValueMark) == std::string::npos) {
                awaiting_value = option;
            }
        } else if (CLI::App* command = find_command(*chain.back(), word)) {
            chain.push_back(command);
            positionals_given = 0;
        } else {
            ++positionals_given;
        }
    }

    if (awaiting_value != nullptr) {
        const std::string& typing = words.back();
        for (const OptionWords& listed : kOptionWords) {
            if (awaiting_value->check_lname(std::string(listed.option).substr(2))) return listed.words(typing);
        }
        return fixed_words(*awaiting_value);
    }
    std::vector<std::string> candidates;
    if (!words.empty() && starts_option(words.back())) {
        for (const CLI::App* command : chain) add_option_names(*command, candidates);
        return candidates;
    }
    for (const CLI::App* command : chain.back()->get_subcommands([](const CLI::App*) { return true; })) {
        if (!command->get_disabled() && !command->get_name().empty()) candidates.push_back(command->get_name());
    }
    if (CLI::Option* next = positional(*chain.back(), positionals_given)) {
        for (std::string& word : positional_words(*chain.back(), *next)) candidates.push_back(std::move(word));
    }
    return candidates;
}

}  // namespace lptbus::tool
