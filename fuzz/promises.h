// What the harness checks after a call, and how it stops when a promise is
// broken: the call's name and the promise on stderr, then abort, so that
// libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace lptbus::fuzz {

inline void require(bool holds, const char* call, const char* promise)
{
    if (holds) return;
    std::fprintf(stderr, "%s broke its promise: %s\n", call, promise);
    std::abort();
}

inline void require_range(int value, int low, int high, const char* call)
{
    require(value >= low && value <= high, call, "result within its documented range");
}

}  // namespace lptbus::fuzz
