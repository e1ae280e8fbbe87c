// The prompt where libedit is not at hand (a Windows console edits the line
// itself): the prompt on standard error, lines from standard input.
#include <iostream>

#include "base/errors.h"
#include "script/lines.h"
#include "script/prompt_lines.h"

namespace lptbus::tool {

PromptLines::PromptLines(std::string prompt) : prompt_(std::move(prompt)) {}

PromptLines::~PromptLines() = default;

std::optional<std::string> PromptLines::next()
{
    return read_line(prompt_);
}

std::optional<std::string> PromptLines::ask(const std::string& prompt)
{
    return read_line(prompt);
}

std::optional<std::string> PromptLines::read_line(const std::string& prompt)
{
    std::cerr << prompt << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cerr << '\n';
        return std::nullopt;
    }
    if (line.size() > kMaxScriptLine) {
        throw setup_error("a line is longer than " + std::to_string(kMaxScriptLine) + " characters");
    }
    return line;
}

}  // namespace lptbus::tool
