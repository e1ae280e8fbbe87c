// Text that reached the display as UTF-8 bytes. A host that writes "25°C"
// through a call that takes the display's codes (lcd_write_str, lcd_wchar,
// lptbus_lcd_write) puts 0xC2 and 0xB0 into two cells, and the glass shows
// two glyphs that have nothing to do with a degree sign. The display sees
// only codes; but a run of them that forms one UTF-8 character is seldom
// meant as codes, so the bench counts such runs for its report.
#pragma once

#include <cstdint>
#include <string>

namespace lptbus::sim {

class RawUtf8Watch {
public:
    // A code written to display RAM; an instruction in between breaks a run.
    void code_written(std::uint8_t code);
    void interrupted() { run_.clear(); }

    // Multi-byte UTF-8 characters written as codes, and the first of them.
    std::uint64_t characters() const { return characters_; }
    const std::string& first() const { return first_; }

private:
    std::string run_;  // the bytes of a character begun and not yet complete
    std::size_t length_ = 0;
    std::uint64_t characters_ = 0;
    std::string first_;
};

}  // namespace lptbus::sim
