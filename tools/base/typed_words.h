// A command's words as they were typed. CLI11 turns one word too many into
// "The following argument was not expected", which says nothing of why an
// i2c-tools user typed it (a bus number), and a transform forgets whether a
// number was typed in hex or decimal. Commands that read such words take
// them as typed and check them themselves.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/cli_types.h"
#include "base/errors.h"

namespace lptbus::tool {

struct TypedWords {
    std::vector<std::string> words;  // the named positionals given, in order, then any more
    std::size_t extra = 0;           // how many of them came after the named ones
    bool yes = false;                // -y was given
};

// Lets the command take more words than it names, for typed_words.
void accept_extra_words(CLI::App& command);

// In the command's callback: its positionals `names` as typed, the words
// after them, and -y.
TypedWords typed_words(CLI::App& command, std::initializer_list<const char*> names);

// A usage error for the words after the named ones, when there are any:
// "'x' was not expected: <why>", or for an option "'--x' is no option of
// <command>".
void refuse_extra_words(const CLI::App& command, const TypedWords& typed, const std::string& why);

// A usage error for words that do not parse, e.g. no read or write
// (bus/register_modes.h).
void refuse_words(const std::optional<WordsError>& error);

// A validator that only names the mode letters ("b|w|c|i"), for --help and
// completion; the letters are checked with the words around them.
CLI::Validator names_modes(const char* letters);

}  // namespace lptbus::tool
