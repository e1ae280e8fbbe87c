#include "base/parse_errors.h"

#include <string_view>

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr std::string_view kSubcommandRequired = "A subcommand is required";

// lptbus's own verbs and the i2c-tools' verbs they resemble: a word one of
// them does not take (i2cset's -r, i2cdetect's -a) belongs to the other.
struct Namesake {
    std::string_view own;
    std::string_view i2c_tools;
};
constexpr Namesake kNamesakes[] = {
    {"detect", "i2cdetect"}, {"scan", "i2cdetect"}, {"get", "i2cget"},
    {"set", "i2cset"},       {"dump", "i2cdump"},   {"transfer", "i2ctransfer"},
};

std::string namesake_hint(const CLI::App& command)
{
    for (const Namesake& pair : kNamesakes) {
        if (command.get_name() != pair.own) continue;
        return "; " + std::string(pair.own) + " takes lptbus's words: " + std::string(pair.i2c_tools) +
               "'s, its options among them, go to 'lptbus " + std::string(pair.i2c_tools) + "'";
    }
    return {};
}

// The command the parser had reached: "lcd" in "lptbus lcd bogus".
const CLI::App& deepest_parsed(const CLI::App& app)
{
    const CLI::App* current = &app;
    for (auto chosen = current->get_subcommands(); !chosen.empty(); chosen = current->get_subcommands()) {
        current = chosen.front();
    }
    return *current;
}

std::string command_names(const CLI::App& app)
{
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (!names.empty()) names += ", ";
        names += command->get_name();
    }
    return names;
}

}  // namespace

std::string parse_error_text(const CLI::App& app, const CLI::ParseError& error)
{
    const CLI::App& reached = deepest_parsed(app);
    const std::string commands = command_names(reached);
    const bool extra = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
    if (commands.empty()) return extra ? error.what() + namesake_hint(reached) : error.what();

    const bool top_level = &reached == &app;
    const bool missing = error.what() == kSubcommandRequired;
    if (!missing && !extra) return error.what();

    const std::vector<std::string> left = app.remaining(true);
    if (!left.empty()) {
        const std::string unknown = "'" + left.front() + "'";
        return top_level ? "unknown command " + unknown + ": use one of " + commands
                         : unknown + " is not a command of '" + reached.get_name() + "': use one of " + commands;
    }
    if (missing) {
        return top_level ? "a command is needed: one of " + commands
                         : "'" + reached.get_name() + "' needs a command: one of " + commands;
    }
    return error.what();
}

}  // namespace lptbus::tool
