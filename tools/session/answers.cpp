#include "session/answers.h"

#include <cctype>
#include <iostream>

namespace lptbus::tool {

std::optional<std::string> StandardInputAnswers::answer(const std::string& question)
{
    std::cerr << question << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cerr << '\n';
        return std::nullopt;
    }
    return line;
}

std::string StandardInputAnswers::why_none() const
{
    return "standard input ended";
}

std::string NoAnswers::why_none() const
{
    return "standard input carries the script";
}

bool answered_yes(const std::string& answer)
{
    std::string word;
    for (const char c : answer) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word == "y" || word == "yes";
}

}  // namespace lptbus::tool
