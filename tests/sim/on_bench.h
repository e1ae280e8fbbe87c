// A bench plugged into the library, with the library's own process-wide
// state brought back to how a freshly loaded library has it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lptbus.h"
#include "sim/bench.h"

namespace lptbus::sim::testing {

class OnBench {
public:
    explicit OnBench(const BenchConfig& config = {}) : bench(config)
    {
        bench.install();
        set_port_delay(0);
        lcd_BACKLIGHT = 0;
    }
    Bench bench;
};

// Lines of console text.
inline int count_lines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
    return n;
}

}  // namespace lptbus::sim::testing
