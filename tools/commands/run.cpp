// run FILE|-: many commands, one per line, against one bench or port. From a
// terminal it prompts for each line.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/help_format.h"
#include "base/parse_errors.h"
#include "commands/commands.h"
#include "options/global_options.h"
#include "script/lines.h"
#include "script/prompt_lines.h"
#include "script/words.h"

namespace lptbus::tool {

namespace {

constexpr const char* kPrompt = "lptbus> ";
constexpr std::string_view kWhitespace = " \t\r";
constexpr char kComment = '#';
constexpr char kOptionMark = '-';
constexpr char kValueMark = '=';
constexpr const char* kHelpWord = "help";
constexpr const char* kHelpOption = "--help";

struct ScriptRun {
    std::string source;
    bool keep_going = false;
};

// At the prompt, a command's question is typed at the prompt too: what the
// command will do on standard error, then its last line as the prompt.
class PromptAnswers : public Answers {
public:
    explicit PromptAnswers(PromptLines& prompt) : prompt_(prompt) {}

    std::optional<std::string> answer(const std::string& question) override
    {
        const std::size_t last_line = question.rfind('\n') + 1;  // 0 when there is one line
        std::cerr << question.substr(0, last_line) << std::flush;
        return prompt_.ask(question.substr(last_line));
    }
    std::string why_none() const override { return "input ended"; }

private:
    PromptLines& prompt_;
};

// The session's questions go to `answers` while the script runs.
class AnswersForScript {
public:
    AnswersForScript(Session& session, Answers& answers) : session_(session) { session_.set_answers(&answers); }
    ~AnswersForScript() { session_.set_answers(nullptr); }
    AnswersForScript(const AnswersForScript&) = delete;
    AnswersForScript& operator=(const AnswersForScript&) = delete;

private:
    Session& session_;
};

// The command on a line, or nothing for a blank line or a comment.
std::optional<std::string> command_of(std::string_view line)
{
    const auto first = line.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos || line[first] == kComment) return std::nullopt;
    const auto last = line.find_last_not_of(kWhitespace);
    return std::string(line.substr(first, last - first + 1));
}

int report_failure(Session& session, const std::string& where, const std::string& message, int status)
{
    session.out().flush();
    std::cerr << "lptbus: " << where << message << '\n';
    return status;
}

// An option of the whole tool (--sim, --delay ...) on a script line: the
// session was set up before the first line, so it belongs before `run`.
std::optional<std::string> misplaced_tool_option(const std::vector<std::string>& words, const std::string& source)
{
    GlobalOptions unused;
    CLI::App tool;
    add_global_options(tool, unused);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() < 2 || word.front() != kOptionMark) continue;
        const std::string name = word.substr(0, word.find(kValueMark));
        const CLI::Option* option = tool.get_option_no_throw(name);
        if (option == nullptr || option == tool.get_help_ptr()) continue;
        std::string example = "lptbus " + word;
        const bool value_follows = option->get_expected_min() > 0 && name.size() == word.size();
        if (value_follows && i + 1 < words.size()) example += " " + words[i + 1];
        return name + " is an option for the whole tool: give it before 'run' (" + example + " run " + source + ")";
    }
    return std::nullopt;
}

// One line of a script: a command with its own arguments, without the
// global options (the session has its backend already).
int run_line(Session& session, const std::string& line, const std::string& where, const std::string& source)
{
    CommandChoice choice;
    CLI::App app{"One command of a script", "lptbus"};
    use_help_format(app);
    app.require_subcommand(1);
    add_commands(app, choice, CommandLevel::ScriptLine);
    std::vector<std::string> words;
    try {
        words = script_words(line);
        // help, help VERB: the command's own --help.
        if (!words.empty() && words.front() == kHelpWord) {
            words.erase(words.begin());
            words.emplace_back(kHelpOption);
        }
        std::vector<std::string> last_first(words.rbegin(), words.rend());  // CLI11 takes the arguments last first
        app.parse(std::move(last_first));
    } catch (const ToolError& e) {
        return report_failure(session, where, e.what(), e.status());
    } catch (const CLI::CallForHelp& help) {
        app.exit(help, session.out(), std::cerr);
        return kExitOk;
    } catch (const CLI::CallForAllHelp& help) {
        app.exit(help, session.out(), std::cerr);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        const std::optional<std::string> misplaced = misplaced_tool_option(words, source);
        return report_failure(session, where, misplaced ? *misplaced : parse_error_text(app, e), kExitSetup);
    }
    try {
        return run_action(session, choice.action);
    } catch (const ToolError& e) {
        return report_failure(session, where, e.what(), e.status());
    }
}

// Every line typed is run; the status is the last failing line's.
int run_prompt(Session& session, const ScriptRun& run)
{
    PromptLines prompt(kPrompt);
    PromptAnswers answers(prompt);
    const AnswersForScript asking(session, answers);
    int status = kExitOk;
    while (true) {
        session.out().flush();
        std::optional<std::string> line;
        try {
            line = prompt.next();
        } catch (const ToolError& e) {
            status = report_failure(session, "", e.what(), e.status());
            continue;
        }
        if (!line) break;
        const std::optional<std::string> command = command_of(*line);
        if (!command) continue;
        if (*command == "quit" || *command == "exit") break;
        const int result = run_line(session, *command, "", run.source);
        if (result != kExitOk) status = result;
    }
    return status;
}

// Stops at the first failing line, or with --keep-going runs them all; the
// status is the last failing line's.
int run_file(Session& session, const ScriptRun& run)
{
    ScriptLines lines(run.source);
    // A script on standard input would answer a question with its next line.
    NoAnswers from_script;
    StandardInputAnswers from_standard_input;
    Answers& answers = run.source == kStandardInputName ? static_cast<Answers&>(from_script) : from_standard_input;
    const AnswersForScript asking(session, answers);
    int status = kExitOk;
    while (const std::optional<std::string> line = lines.next()) {
        const std::optional<std::string> command = command_of(*line);
        if (!command) continue;
        const std::string where = run.source + ":" + std::to_string(lines.line_number()) + ": ";
        const int result = run_line(session, *command, where, run.source);
        if (result == kExitOk) continue;
        status = result;
        if (!run.keep_going) break;
    }
    return status;
}

int run_script(Session& session, const ScriptRun& run)
{
    const bool interactive = run.source == kStandardInputName && isatty(STDIN_FILENO) != 0;
    return interactive ? run_prompt(session, run) : run_file(session, run);
}

}  // namespace

void add_run_command(CLI::App& app, CommandChoice& choice)
{
    auto script = std::make_shared<ScriptRun>();
    auto* run = app.add_subcommand("run", "Run commands from a file, one per line ('-': standard input; a prompt "
                                          "with line editing on a terminal). Blank lines and # comments are skipped");
    run->add_option("FILE", script->source, "Script file, or - for standard input")->required();
    run->add_flag("--keep-going", script->keep_going,
                  "Run every line, even after one failed (the exit status is still the last failing line's)");
    run->callback([&choice, script] {
        choice.action = [script](Session& s) { return run_script(s, *script); };
    });
}

}  // namespace lptbus::tool
