// The table of dump and i2cdump: a device's registers 0x00-0xff (or a range
// of them) read in one of i2cdump's modes, and printed as i2cdump prints
// them. Every mode writes at least one register number to the device before
// it reads, which is why both commands ask first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/session.h"

namespace lptbus::tool {

inline constexpr int kRegisterCount = 256;

enum class DumpMode : char {
    ByteData = 'b',     // per register: its number written, a repeated START, a byte read
    Consecutive = 'c',  // the first register's number written, then a byte read at a time
    I2cBlock = 'i',     // per 32 registers: the first's number written, 32 bytes read
    Sequential = 's',   // lptbus's --sequential: the first's number written, every byte in one read
};

// i2cdump's -r FIRST-LAST.
struct RegisterRange {
    int first = 0;
    int last = kRegisterCount - 1;
    bool holds(int reg) const { return reg >= first && reg <= last; }
    int count() const { return last - first + 1; }
};

std::optional<RegisterRange> parse_register_range(std::string_view text);
std::string register_range_error(const std::string& text);  // for a text that is none

struct DumpRequest {
    int address = 0;
    DumpMode mode = DumpMode::ByteData;
    RegisterRange range;
};

// Reads and prints the table: exit 1 for a device that does not answer, or
// answers but gives no register.
int print_register_dump(Session& session, const DumpRequest& request);

// What the dump will write to the device, for the question before it:
// "write each register number 0x00-0xff to the device at 0x20, ...".
std::string dump_plan(const DumpRequest& request);

// ... and what that does to an expander, said with it.
inline constexpr const char* kExpanderPinsNote =
    "A PCF8574 expander (0x20-0x27, 0x38-0x3f) takes each number written as the level of its pins, and what "
    "hangs on them (a display, a relay) sees them move.";

}  // namespace lptbus::tool
