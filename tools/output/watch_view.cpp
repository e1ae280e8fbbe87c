#include "output/watch_view.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#if defined(_WIN32)
#  include <io.h>
#else
#  include <unistd.h>
#endif

namespace lptbus::tool {

namespace {

// ANSI: up n lines to the first column, then clear to the end of the screen.
std::string back_over(std::size_t lines)
{
    return lines == 0 ? std::string() : "\x1b[" + std::to_string(lines) + "F\x1b[J";
}

}  // namespace

WatchView::WatchView(std::string picture_file, std::ostream& terminal, bool on_terminal)
    : file_(std::move(picture_file)), terminal_(terminal), on_terminal_(on_terminal)
{
}

void WatchView::refresh()
{
    if (!on_terminal_) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string picture = text.str();
    if (picture.empty() || picture == shown_) return;
    terminal_ << back_over(lines_shown_) << picture << std::flush;
    shown_ = picture;
    lines_shown_ = static_cast<std::size_t>(std::count(picture.begin(), picture.end(), '\n'));
}

bool stderr_is_terminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace lptbus::tool
