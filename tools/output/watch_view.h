// `lptbus sim --watch`: the display's picture, redrawn in place on the
// terminal as the program's bench rewrites it, at most as often as the tool
// looks (20 times a second). The last picture stays on the screen. Without a
// terminal on standard error it draws nothing.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace lptbus::tool {

class WatchView {
public:
    WatchView(std::string picture_file, std::ostream& terminal, bool on_terminal);
    // Draws the picture again when the file changed since the last look.
    void refresh();

private:
    std::string file_;
    std::ostream& terminal_;
    bool on_terminal_;
    std::string shown_;
    std::size_t lines_shown_ = 0;
};

// Whether standard error is a terminal.
bool stderr_is_terminal();

}  // namespace lptbus::tool
