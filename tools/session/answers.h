// Where a command's question is answered. The i2c-tools ask "Continue?"
// before they touch the bus unless given -y, and lptbus's commands in their
// manner do the same: the answer is a line of standard input, a line typed
// at the prompt of `run -`, or none at all when standard input carries the
// script itself.
#pragma once

#include <optional>
#include <string>

namespace lptbus::tool {

class Answers {
public:
    virtual ~Answers() = default;
    // Shows `question` and returns the line typed after it; nullopt when no
    // answer comes (end of input, or nowhere to ask).
    virtual std::optional<std::string> answer(const std::string& question) = 0;
    // Why no answer came, for the refusal: "standard input ended".
    virtual std::string why_none() const = 0;
};

// The question on standard error, the answer from standard input.
class StandardInputAnswers : public Answers {
public:
    std::optional<std::string> answer(const std::string& question) override;
    std::string why_none() const override;
};

// A script read from standard input: what would answer is the script's next line.
class NoAnswers : public Answers {
public:
    std::optional<std::string> answer(const std::string&) override { return std::nullopt; }
    std::string why_none() const override;
};

// "y" or "yes", in any case: the only answers that go on.
bool answered_yes(const std::string& answer);

}  // namespace lptbus::tool
