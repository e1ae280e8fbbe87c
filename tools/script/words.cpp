#include "script/words.h"

#include "base/errors.h"

namespace lptbus::tool {

namespace {

constexpr char kSingleQuote = '\'';
constexpr char kDoubleQuote = '"';
constexpr char kBackslash = '\\';
constexpr char kComment = '#';

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// After a backslash outside single quotes: these stand for themselves; any
// other character keeps the backslash for the command's own escapes.
bool is_quoted_by_backslash(char c, bool in_double_quotes)
{
    if (in_double_quotes) return c == kDoubleQuote;
    return is_blank(c) || c == kSingleQuote || c == kDoubleQuote || c == kComment;
}

}  // namespace

std::vector<std::string> script_words(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;  // the open quote, or 0
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Between single quotes a backslash is just a character.
        if (c == kBackslash && quote != kSingleQuote && i + 1 < line.size()) {
            const char next = line[++i];
            if (!is_quoted_by_backslash(next, quote == kDoubleQuote)) word += c;
            word += next;
            in_word = true;
            continue;
        }
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
            continue;
        }
        if (is_blank(c)) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else if (c == kComment && !in_word) {
            break;
        } else if (c == kSingleQuote || c == kDoubleQuote) {
            quote = c;
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quote != 0) throw setup_error(std::string("a ") + quote + " quote is not closed");
    if (in_word) words.push_back(std::move(word));
    return words;
}

}  // namespace lptbus::tool
