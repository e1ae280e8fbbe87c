// The library's console text: the display's "TimeOut busy" lines, one per
// busy poll that found the display still at work. It is kept apart from a
// command's output on stdout: under -v each line goes to stderr as it comes;
// by default the lines are counted, and summed up in one line on stderr
// after a command only when the display stayed busy for good (a poll that
// finds the display at work on an instruction it is still executing is
// normal: the classic functions send the next byte without waiting out the
// previous one's time); --quiet drops them.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace lptbus::tool {

enum class ConsoleMode { Summary, EachLine, Quiet };

class ConsoleSink {
public:
    void set_mode(ConsoleMode mode) { mode_ = mode; }

    // The platform's console service.
    void write(const char* text);

    // Lines since the last summary.
    std::uint64_t lines() const { return lines_; }
    // The display gave up being polled: the summary is due.
    void note_stayed_busy() { stayed_busy_ = true; }
    // After a command: the summary line on `err` when the mode asks for one
    // and the display stayed busy; starts counting afresh.
    void summarise(std::ostream& err);

private:
    ConsoleMode mode_ = ConsoleMode::Summary;
    std::uint64_t lines_ = 0;
    bool stayed_busy_ = false;
};

}  // namespace lptbus::tool
