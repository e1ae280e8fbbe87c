#include "script/prompt_lines.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <editline/readline.h>

#include "cli/errors.h"
#include "script/lines.h"

namespace lptbus::tool {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void note_interrupt(int)
{
    interrupted = 1;
}

// While a line is typed, Ctrl-C drops the line instead of ending the tool:
// the bench and what it holds (the display, the EEPROM) stay.
class InterruptDropsLine {
public:
    InterruptDropsLine()
    {
        struct sigaction drop {};
        drop.sa_handler = note_interrupt;
        sigemptyset(&drop.sa_mask);
        drop.sa_flags = 0;  // no restart: the read returns, and the line with it
        sigaction(SIGINT, &drop, &previous_);
    }
    ~InterruptDropsLine() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptDropsLine(const InterruptDropsLine&) = delete;
    InterruptDropsLine& operator=(const InterruptDropsLine&) = delete;

private:
    struct sigaction previous_ {};
};

}  // namespace

PromptLines::PromptLines(std::string prompt) : prompt_(std::move(prompt))
{
    rl_instream = stdin;
    rl_outstream = stderr;
    using_history();
}

PromptLines::~PromptLines()
{
    clear_history();
}

std::optional<std::string> PromptLines::next()
{
    interrupted = 0;
    std::unique_ptr<char, decltype(&std::free)> typed(nullptr, &std::free);
    {
        const InterruptDropsLine dropping;
        typed.reset(readline(prompt_.c_str()));
    }
    if (interrupted != 0) {
        // What was typed is gone; a fresh prompt on a line of its own.
        std::fputc('\n', rl_outstream);
        return std::string();
    }
    if (!typed) {
        std::fputc('\n', rl_outstream);  // the shell's prompt starts on a line of its own
        return std::nullopt;
    }
    std::string line(typed.get());
    if (line.size() > kMaxScriptLine) {
        throw setup_error("a line is longer than " + std::to_string(kMaxScriptLine) + " characters");
    }
    if (line.find_first_not_of(" \t") != std::string::npos) add_history(typed.get());
    return line;
}

}  // namespace lptbus::tool
