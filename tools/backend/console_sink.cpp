#include "backend/console_sink.h"

#include <cstring>
#include <iostream>

namespace lptbus::tool {

void ConsoleSink::write(const char* text)
{
    if (text == nullptr) return;
    for (const char* c = text; *c != '\0'; ++c) lines_ += *c == '\n' ? 1 : 0;
    if (mode_ == ConsoleMode::EachLine) std::cerr << text << std::flush;
}

void ConsoleSink::summarise(std::ostream& err)
{
    if (mode_ == ConsoleMode::Summary && stayed_busy_ && lines_ > 0) {
        err << "lptbus: the display was still busy at " << lines_ << (lines_ == 1 ? " poll" : " polls")
            << " of its busy flag ('TimeOut busy'; -v shows each)\n";
    }
    lines_ = 0;
    stayed_busy_ = false;
}

}  // namespace lptbus::tool
