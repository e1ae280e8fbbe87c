/*
 * Rewrites a CLI11 parse error into a message that names the subcommands on offer at the deepest
 * command the parser reached. Only a missing-subcommand error or an extras error is rewritten, and
 * only at a command that has subcommands. Every other error keeps CLI11's own text.
 */
#include "cli/parse_errors.h"

#include <string_view>

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr std::string_view kSubcommandRequired = "A subcommand is required";

// The command the parser had reached: "lcd" in "lptbus lcd bogus".
const CLI::App& deepest_parsed(const CLI::App& app)
{
    const CLI::App* current = &app;
    // get_subcommands() without a filter lists the subcommands actually parsed. The loop follows
    // the first chosen one down until it reaches a command that chose none.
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
    if (commands.empty()) return error.what();

    const bool top_level = &reached == &app;
    const bool missing = error.what() == kSubcommandRequired;
    const bool extra = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
    if (!missing && !extra) return error.what();

    // The first word CLI11 could not place, searched through every subcommand, is the unknown one.
    // "lptbus lcd bogus" gives "'bogus' is not a command of 'lcd': use one of" followed by lcd's
    // subcommands.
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
