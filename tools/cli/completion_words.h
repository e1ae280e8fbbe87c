// The words a shell may complete next, read from the command tree itself:
// a command added to the tool, an option or a fixed value (a validator's
// "a|b|c" or "{a,b}") completes without a word list of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/cli_types.h"

namespace lptbus::tool {

// `lptbus --completion-words WORD...`: the words after the program name up
// to and including the one being completed. Not in --help: the completion
// script calls it.
inline constexpr std::string_view kCompletionWordsFlag = "--completion-words";

// The candidates for the last of `words`, unfiltered (the shell matches them
// against what was typed): option names when it starts with '-'; else the
// fixed values of the option before it, or the commands and the fixed values
// of the next positional argument.
std::vector<std::string> completion_words(CLI::App& app, const std::vector<std::string>& words);

}  // namespace lptbus::tool
