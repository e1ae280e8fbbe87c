#include "sim/display/raw_utf8.h"

#include <array>

namespace lptbus::sim {
namespace {

// UTF-8's lead bytes of multi-byte characters, with the range the byte after
// the lead keeps to: no overlong forms, surrogates or code points past
// U+10FFFF. Every later byte is a plain continuation byte.
struct Lead {
    std::uint8_t first;
    std::uint8_t last;
    std::size_t length;
    std::uint8_t second_low;
    std::uint8_t second_high;
};
constexpr std::uint8_t kContinuationLow = 0x80;
constexpr std::uint8_t kContinuationHigh = 0xBF;
constexpr std::array<Lead, 8> kLeads = {{
    {0xC2, 0xDF, 2, kContinuationLow, kContinuationHigh},
    {0xE0, 0xE0, 3, 0xA0, kContinuationHigh},
    {0xE1, 0xEC, 3, kContinuationLow, kContinuationHigh},
    {0xED, 0xED, 3, kContinuationLow, 0x9F},
    {0xEE, 0xEF, 3, kContinuationLow, kContinuationHigh},
    {0xF0, 0xF0, 4, 0x90, kContinuationHigh},
    {0xF1, 0xF3, 4, kContinuationLow, kContinuationHigh},
    {0xF4, 0xF4, 4, kContinuationLow, 0x8F},
}};

const Lead* lead_of(std::uint8_t byte)
{
    for (const Lead& lead : kLeads) {
        if (byte >= lead.first && byte <= lead.last) return &lead;
    }
    return nullptr;
}

}  // namespace

void RawUtf8Watch::code_written(std::uint8_t code)
{
    if (!run_.empty()) {
        const Lead* lead = lead_of(static_cast<std::uint8_t>(run_.front()));
        const bool second = run_.size() == 1;
        const std::uint8_t low = second ? lead->second_low : kContinuationLow;
        const std::uint8_t high = second ? lead->second_high : kContinuationHigh;
        if (code >= low && code <= high) {
            run_ += static_cast<char>(code);
            if (run_.size() == length_) {
                if (characters_++ == 0) first_ = run_;
                run_.clear();
            }
            return;
        }
        run_.clear();
    }
    if (const Lead* lead = lead_of(code)) {
        run_ = std::string(1, static_cast<char>(code));
        length_ = lead->length;
    }
}

}  // namespace lptbus::sim
