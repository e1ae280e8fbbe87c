#include "base/typed_words.h"

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr const char* kYes = "-y";
constexpr char kOptionMark = '-';
// A hidden last positional: words past the named ones stay with the command
// rather than falling through to the tool, which would call them unexpected.
constexpr const char* kMoreWords = "MORE";

}  // namespace

void accept_extra_words(CLI::App& command)
{
    command.add_option(kMoreWords)->expected(1, CLI::detail::expected_max_vector_size)->allow_extra_args()->group("");
}

TypedWords typed_words(CLI::App& command, std::initializer_list<const char*> names)
{
    TypedWords typed;
    for (const char* name : names) {
        for (const std::string& word : command.get_option(name)->results()) typed.words.push_back(word);
    }
    if (const CLI::Option* more = command.get_option_no_throw(kMoreWords)) {
        for (const std::string& word : more->results()) {
            typed.words.push_back(word);
            ++typed.extra;
        }
    }
    const CLI::Option* yes = command.get_option_no_throw(kYes);
    typed.yes = yes != nullptr && yes->count() > 0;
    return typed;
}

void refuse_extra_words(const CLI::App& command, const TypedWords& typed, const std::string& why)
{
    if (typed.extra == 0) return;
    const std::string& word = typed.words[typed.words.size() - typed.extra];
    if (word.size() > 1 && word.front() == kOptionMark) {
        throw CLI::ValidationError("'" + word + "' is no option of " + command.get_name());
    }
    throw CLI::ValidationError("'" + word + "' was not expected: " + why);
}

void refuse_words(const std::optional<WordsError>& error)
{
    if (!error) return;
    if (error->name.empty()) throw CLI::ValidationError(error->message);
    throw CLI::ValidationError(error->name, error->message);
}

CLI::Validator names_modes(const char* letters)
{
    return CLI::Validator([](const std::string&) { return std::string(); }, letters, "mode");
}

}  // namespace lptbus::tool
