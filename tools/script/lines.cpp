#include "script/lines.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/errors.h"

namespace lptbus::tool {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

}  // namespace

ScriptLines::ScriptLines(const std::string& source) : source_(source), file_(stdin)
{
    if (source == kStandardInputName) return;
    // Opening a folder succeeds; reading it is what fails.
    std::error_code ignored;
    if (std::filesystem::is_directory(source, ignored)) fail(std::strerror(EISDIR));
    file_ = std::fopen(source.c_str(), "r");
    if (file_ == nullptr) fail(std::strerror(errno));
}

ScriptLines::~ScriptLines()
{
    if (file_ != stdin) std::fclose(file_);
}

void ScriptLines::fail(const std::string& reason) const
{
    throw setup_error("cannot read the script '" + source_ + "': " + reason);
}

std::optional<std::string> ScriptLines::next()
{
    std::string line;
    bool holds_nul = false;
    while (true) {
        const int c = std::getc(file_);
        if (c == EOF) {
            if (std::ferror(file_) != 0) fail(std::strerror(errno));
            if (line.empty()) return std::nullopt;
            break;
        }
        if (c == '\n') break;
        holds_nul = holds_nul || c == '\0';
        if (line.size() == kMaxScriptLine) {
            fail("line " + std::to_string(line_number_ + 1) + " is longer than " + std::to_string(kMaxScriptLine) +
                 " characters");
        }
        line += static_cast<char>(c);
    }
    ++line_number_;
    // It would end every message that quotes the line.
    if (holds_nul) fail("line " + std::to_string(line_number_) + " holds a NUL byte: a script is text");
    // An editor's byte-order mark in front of the first command.
    if (line_number_ == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    return line;
}

}  // namespace lptbus::tool
