// run FILE|-: many commands, one per line, against one bench or port. From a
// terminal it prompts for each line.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "errors.h"
#include "parse_errors.h"
#include "script_lines.h"
#include "script_words.h"

namespace lptbus::tool {

namespace {

constexpr std::string_view kPrompt = "lptbus> ";
constexpr std::string_view kWhitespace = " \t\r";
constexpr char kComment = '#';

// Returns a view into line, so the line must outlive it; a blank line gives an empty view, and "
// lcd clear\r" gives "lcd clear".
std::string_view trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(kWhitespace);
    return line.substr(first, last - first + 1);
}

int report_failure(Session& session, const std::string& where, const std::string& message, int status)
{
    // Flushing first keeps the command's own output ahead of the error text when both go to one
    // terminal.
    session.out().flush();
    std::cerr << "lptbus: " << where << message << '\n';
    return status;
}

// One line of a script: a command with its own arguments, without the
// global options (the session has its backend already).
int run_line(Session& session, const std::string& line, const std::string& where)
{
    // A fresh parser and choice for each line, so options and actions from one line never carry
    // into the next.
    CommandChoice choice;
    CLI::App app{"One command of a script", "lptbus"};
    app.require_subcommand(1);
    add_commands(app, choice, CommandLevel::ScriptLine);
    try {
        std::vector<std::string> words = script_words(line);
        // CLI11's vector form of parse consumes its arguments from the back, so the words are
        // reversed to keep their order.
        std::reverse(words.begin(), words.end());  // CLI11 takes the arguments last first
        app.parse(std::move(words));
    } catch (const ToolError& e) {
        return report_failure(session, where, e.what(), e.status());
    } catch (const CLI::CallForHelp& help) {
        app.exit(help, session.out(), std::cerr);
        return kExitOk;
    } catch (const CLI::CallForAllHelp& help) {
        app.exit(help, session.out(), std::cerr);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // Any other parse error becomes kExitSetup, prefixed with the line's location.
        return report_failure(session, where, parse_error_text(app, e), kExitSetup);
    }
    try {
        // A second try so failures of the action itself get the same location prefix as parse
        // failures.
        return run_action(session, choice.action);
    } catch (const ToolError& e) {
        return report_failure(session, where, e.what(), e.status());
    }
}

int run_script(Session& session, const std::string& source)
{
    ScriptLines lines(source);
    // Prompts only when the script is standard input and that input is a terminal; a named file
    // never prompts.
    const bool interactive = source == kStandardInputName && isatty(STDIN_FILENO) != 0;

    int status = kExitOk;
    while (true) {
        if (interactive) session.out() << kPrompt << std::flush;
        const std::optional<std::string> line = lines.next();
        if (!line) break;
        const std::string_view command = trimmed(*line);
        if (command.empty() || command.front() == kComment) continue;
        // quit and exit end only an interactive session; in a file they go to the parser like any
        // other line.
        if (interactive && (command == "quit" || command == "exit")) break;
        // A file's errors carry "FILE:LINE: "; at the prompt the prefix is empty.
        const std::string where = interactive ? "" : source + ":" + std::to_string(lines.line_number()) + ": ";
        status = run_line(session, std::string(command), where);
        // A file stops at its first failing line and returns that line's status; at the prompt the
        // next line is read.
        if (status != kExitOk && !interactive) return status;
    }
    if (interactive) session.out() << '\n';
    // An interactive session always ends with success, whatever its last command returned.
    return interactive ? kExitOk : status;
}

}  // namespace

void add_run_command(CLI::App& app, CommandChoice& choice)
{
    auto source = std::make_shared<std::string>();
    auto* run = app.add_subcommand("run", "Run commands from a file, one per line ('-': standard input; a prompt on "
                                          "a terminal). Blank lines and # comments are skipped");
    run->add_option("FILE", *source, "Script file, or - for standard input")->required();
    run->callback([&choice, source] {
        choice.action = [source](Session& s) { return run_script(s, *source); };
    });
}

}  // namespace lptbus::tool
