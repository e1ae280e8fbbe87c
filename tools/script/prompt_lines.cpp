#include "script/prompt_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <editline/readline.h>

#include "base/errors.h"
#include "script/lines.h"

namespace lptbus::tool {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void note_interrupt(int)
{
    interrupted = 1;
}

// While a line is typed, Ctrl-C drops the line instead of ending the tool:
// the bench and what it holds (the display, the EEPROM) stay. SIGINT is
// held back for the whole line and let in only while the editor waits for a
// key (read_key), so a Ctrl-C that comes while the editor is still setting
// up the terminal or echoing is not lost in a read that then waits forever.
class InterruptDropsLine {
public:
    InterruptDropsLine()
    {
        struct sigaction drop {};
        drop.sa_handler = note_interrupt;
        sigemptyset(&drop.sa_mask);
        drop.sa_flags = 0;  // no restart: the wait for a key returns
        sigaction(SIGINT, &drop, &previous_);
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        sigprocmask(SIG_BLOCK, &interrupt, &previous_mask_);
    }
    ~InterruptDropsLine()
    {
        sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
        sigaction(SIGINT, &previous_, nullptr);
    }
    InterruptDropsLine(const InterruptDropsLine&) = delete;
    InterruptDropsLine& operator=(const InterruptDropsLine&) = delete;

private:
    struct sigaction previous_ {};
    sigset_t previous_mask_{};
};

// The editor's source of keys: one byte from the terminal, or end of input
// once Ctrl-C has come. SIGINT gets in only inside ppoll, which lets it in
// and waits in one step.
extern "C" int read_key(FILE* in)
{
    const int fd = fileno(in);
    sigset_t waiting;
    sigprocmask(SIG_SETMASK, nullptr, &waiting);
    sigdelset(&waiting, SIGINT);
    for (;;) {
        if (interrupted != 0) return EOF;
        pollfd key{fd, POLLIN, 0};
        const int ready = ppoll(&key, 1, nullptr, &waiting);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return EOF;
        }
        unsigned char byte = 0;
        const ssize_t got = read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got == 0 || errno != EINTR) return EOF;
    }
}

}  // namespace

PromptLines::PromptLines(std::string prompt) : prompt_(std::move(prompt))
{
    rl_instream = stdin;
    rl_outstream = stderr;
    rl_getc_function = read_key;  // before the editor starts, which using_history does
    using_history();
}

PromptLines::~PromptLines()
{
    clear_history();
}

std::optional<std::string> PromptLines::next()
{
    std::optional<std::string> line = read_line(prompt_);
    if (line && line->find_first_not_of(" \t") != std::string::npos) add_history(line->c_str());
    return line;
}

std::optional<std::string> PromptLines::ask(const std::string& prompt)
{
    return read_line(prompt);
}

std::optional<std::string> PromptLines::read_line(const std::string& prompt)
{
    interrupted = 0;
    std::unique_ptr<char, decltype(&std::free)> typed(nullptr, &std::free);
    {
        const InterruptDropsLine dropping;
        typed.reset(readline(prompt.c_str()));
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
    return line;
}

}  // namespace lptbus::tool
