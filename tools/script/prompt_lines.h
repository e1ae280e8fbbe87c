// The interactive prompt of `run -` on a terminal: line editing and history
// from libedit, the prompt on standard error so that standard output holds
// only what the commands print.
#pragma once

#include <optional>
#include <string>

namespace lptbus::tool {

class PromptLines {
public:
    explicit PromptLines(std::string prompt);
    ~PromptLines();
    PromptLines(const PromptLines&) = delete;
    PromptLines& operator=(const PromptLines&) = delete;

    // The next line typed, kept in the history; nullopt at end of input (^D);
    // an empty line when Ctrl-C dropped what was typed. A setup error when
    // the line is longer than a script line may be: the prompt goes on.
    std::optional<std::string> next();

    // A question's answer, typed after `prompt` and kept out of the history;
    // nullopt at end of input, an empty line after Ctrl-C.
    std::optional<std::string> ask(const std::string& prompt);

private:
    std::optional<std::string> read_line(const std::string& prompt);

    std::string prompt_;
};

}  // namespace lptbus::tool
