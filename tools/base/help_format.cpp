#include "base/help_format.h"

#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace lptbus::tool {

namespace {

constexpr std::string_view kExcludes = " Excludes:";
constexpr std::string_view kOptionalCommand = " [SUBCOMMAND]";
constexpr std::string_view kRequiredCommand = " COMMAND";
constexpr std::string_view kBlankLines = "\n\n\n";
constexpr std::string_view kTextType = " TEXT:";  // before a validator's own words, e.g. ppdev|direct
constexpr std::string_view kNoType = " :";        // the same, for an option that keeps its words untyped
// The words past the named ones that a command keeps for its own checks
// (base/typed_words.h): not one of its arguments.
constexpr std::string_view kKeptWords = " [...]";

// Lines no wider than a terminal's 80 columns, for --help and the man page
// made from it. A long line breaks at blanks; an option's or a command's
// description goes on under its own start.
constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kColumnGap = "  ";
constexpr unsigned kUtf8TopBits = 0xC0;
constexpr unsigned kUtf8Continuation = 0x80;  // 10xxxxxx: inside a character, not a column of its own

std::size_t columns_of(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & kUtf8TopBits) != kUtf8Continuation ? 1 : 0;
    return count;
}

// Where the description of "  NAME TYPE   description" starts, or the text
// of an indented line; 0 for plain text.
std::size_t hanging_indent(std::string_view line)
{
    if (!line.starts_with(kColumnGap)) return 0;
    const std::size_t name = line.find_first_not_of(' ');
    if (name == std::string_view::npos) return 0;
    const std::size_t gap = line.find(kColumnGap, name);
    const std::size_t text = gap == std::string_view::npos ? name : line.find_first_not_of(' ', gap);
    return text == std::string_view::npos ? 0 : text;
}

// The byte offset of the last blank after `from` at which the line still fits.
std::size_t break_at(std::string_view line, std::size_t from)
{
    std::size_t best = std::string_view::npos;
    for (std::size_t at = line.find(' ', from); at != std::string_view::npos; at = line.find(' ', at + 1)) {
        if (columns_of(line.substr(0, at)) > kHelpWidth) break;
        best = at;
    }
    return best;
}

std::string wrapped_line(std::string_view line)
{
    std::string out;
    const std::size_t indent = hanging_indent(line);
    std::string rest(line);
    while (columns_of(rest) > kHelpWidth) {
        const std::size_t first_word_end = rest.find(' ', rest.find_first_not_of(' ', indent));
        const std::size_t at = break_at(rest, first_word_end == std::string::npos ? indent : first_word_end);
        if (at == std::string_view::npos) break;  // one word wider than the line: left as it is
        out += rest.substr(0, at);
        out += '\n';
        const std::size_t next = rest.find_first_not_of(' ', at);
        rest = std::string(indent, ' ') + rest.substr(next == std::string::npos ? rest.size() : next);
    }
    return out + rest;
}

std::string wrapped(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out += wrapped_line(text.substr(0, end));
        if (end == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
    }
}

class HelpFormatter : public CLI::Formatter {
public:
    std::string make_description(const CLI::App* app) const override
    {
        std::string text = CLI::Formatter::make_description(app);
        if (!text.empty()) text += '\n';
        return text;
    }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override
    {
        std::string text = CLI::Formatter::make_help(app, std::move(name), mode);
        while (text.find(kBlankLines) != std::string::npos) replace_all(text, kBlankLines, "\n\n");
        while (text.size() > 1 && text.ends_with("\n\n")) text.pop_back();
        return wrapped(text);
    }

    // The tool checks for a command itself (so that --help and --version
    // need none): every command list is a choice of exactly one.
    std::string make_usage(const CLI::App* app, std::string name) const override
    {
        std::string usage = CLI::Formatter::make_usage(app, std::move(name));
        replace_all(usage, kOptionalCommand, kRequiredCommand);
        replace_all(usage, " SUBCOMMAND", kRequiredCommand);
        replace_all(usage, kKeptWords, "");
        return usage;
    }

    // Which options exclude which is said in their descriptions and in the
    // error when both are given.
    std::string make_option_opts(const CLI::Option* option) const override
    {
        std::string opts = CLI::Formatter::make_option_opts(option);
        if (const auto at = opts.find(kExcludes); at != std::string::npos) opts.erase(at);
        replace_all(opts, kTextType, " ");
        replace_all(opts, kNoType, " ");
        return opts;
    }
};

}  // namespace

void use_help_format(CLI::App& app)
{
    app.formatter(std::make_shared<HelpFormatter>());
}

}  // namespace lptbus::tool
