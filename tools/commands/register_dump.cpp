#include "commands/register_dump.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/messages.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr unsigned char kErasedLow = 0x00;
constexpr unsigned char kErasedHigh = 0xFF;
constexpr int kBlockLength = 32;  // an I2C block read, as i2cdump makes it

constexpr char kRangeMark = '-';

// A slot per register, 0x00-0xff: nothing where a read failed or was not made.
using Registers = std::vector<std::optional<unsigned char>>;

std::vector<unsigned char> room(int length)
{
    return std::vector<unsigned char>(static_cast<std::size_t>(length));
}

unsigned char number_of(int reg)
{
    return static_cast<unsigned char>(reg);
}

// A device that does not answer the first read is missing; a clock held low
// ends the dump.
void fail_if_missing(const std::vector<BusMessage>& messages, const lptbus_i2c_result& result, bool first)
{
    const bool missing = first && result.status == LPTBUS_ERROR_NACK_ADDRESS && result.message == 0;
    if (missing || result.status == LPTBUS_ERROR_TIMEOUT) throw no_answer(failure_text(messages, result));
}

// One register read per byte: its number written, a repeated START, one byte
// read. A byte whose read is refused shows as XX.
Registers read_one_by_one(Session& session, int address, RegisterRange range)
{
    Registers registers(kRegisterCount);
    for (int reg = range.first; reg <= range.last; ++reg) {
        std::vector<BusMessage> messages = {{address, false, {number_of(reg)}}, {address, true, room(1)}};
        const lptbus_i2c_result result = send_messages(messages, session.write_cycles());
        fail_if_missing(messages, result, reg == range.first);
        if (result.status == LPTBUS_OK) registers[static_cast<std::size_t>(reg)] = messages[1].bytes[0];
    }
    return registers;
}

// The first register's number written, then a byte read at a time, each a
// transaction of its own: the device's pointer moves on by itself.
Registers read_consecutive(Session& session, int address, RegisterRange range)
{
    std::vector<BusMessage> pointer = {{address, false, {number_of(range.first)}}};
    transfer_or_fail(pointer, session.write_cycles());
    Registers registers(kRegisterCount);
    for (int reg = range.first; reg <= range.last; ++reg) {
        std::vector<BusMessage> messages = {{address, true, room(1)}};
        const lptbus_i2c_result result = send_messages(messages, session.write_cycles());
        fail_if_missing(messages, result, false);
        if (result.status == LPTBUS_OK) registers[static_cast<std::size_t>(reg)] = messages[0].bytes[0];
    }
    return registers;
}

// Reads of `length` bytes from each `length`-th register on: one read for
// --sequential, one per 32 registers for an I2C block.
Registers read_in_blocks(Session& session, int address, RegisterRange range, int length)
{
    Registers registers(kRegisterCount);
    for (int reg = range.first; reg <= range.last; reg += length) {
        const int count = std::min(length, range.last - reg + 1);
        std::vector<BusMessage> messages = {{address, false, {number_of(reg)}}, {address, true, room(count)}};
        const lptbus_i2c_result result = send_messages(messages, session.write_cycles());
        fail_if_missing(messages, result, reg == range.first);
        // A register number refused leaves its block XX.
        if (result.status == LPTBUS_ERROR_NACK_DATA && result.message == 0) continue;
        if (result.status != LPTBUS_OK) throw no_answer(failure_text(messages, result));
        std::copy(messages[1].bytes.begin(), messages[1].bytes.end(),
                  registers.begin() + static_cast<std::ptrdiff_t>(reg));
    }
    return registers;
}

Registers read_registers(Session& session, const DumpRequest& request)
{
    switch (request.mode) {
    case DumpMode::Consecutive: return read_consecutive(session, request.address, request.range);
    case DumpMode::I2cBlock: return read_in_blocks(session, request.address, request.range, kBlockLength);
    case DumpMode::Sequential:
        return read_in_blocks(session, request.address, request.range, request.range.count());
    case DumpMode::ByteData: break;
    }
    return read_one_by_one(session, request.address, request.range);
}

// i2cdump's column: 00 and FF (empty memory) as '.', other unprintables as '?'.
char shown(const std::optional<unsigned char>& byte)
{
    if (!byte) return 'X';
    if (*byte == kErasedLow || *byte == kErasedHigh) return '.';
    if (*byte < kFirstPrintable || *byte > kLastPrintable) return '?';
    return static_cast<char>(*byte);
}

std::string what_is_written(const DumpRequest& request)
{
    const RegisterRange& range = request.range;
    const std::string span = hex_byte(range.first) + "-" + hex_byte(range.last);
    const std::string device = " to the device at " + hex_byte(request.address);
    switch (request.mode) {
    case DumpMode::Consecutive:
        return "write register number " + hex_byte(range.first) + device + ", then read " + span + " a byte at a time";
    case DumpMode::I2cBlock:
        return "write the number of every 32nd register of " + span + device + ", each followed by a read of 32";
    case DumpMode::Sequential:
        return "write register number " + hex_byte(range.first) + device + ", then read " + span + " in one go";
    case DumpMode::ByteData: break;
    }
    return "write each register number " + span + device + ", each followed by a read of one byte";
}

}  // namespace

std::optional<RegisterRange> parse_register_range(std::string_view text)
{
    const auto mark = text.find(kRangeMark);
    if (mark == std::string_view::npos) return std::nullopt;
    const auto first = parse_number(text.substr(0, mark));
    const auto last = parse_number(text.substr(mark + 1));
    if (!first || !last || *first > *last || *last >= kRegisterCount) return std::nullopt;
    return RegisterRange{static_cast<int>(*first), static_cast<int>(*last)};
}

std::string register_range_error(const std::string& text)
{
    return "'" + text + "' is not FIRST-LAST, two registers 0x00-0xff with FIRST not above LAST";
}

int print_register_dump(Session& session, const DumpRequest& request)
{
    const RegisterRange& range = request.range;
    const Registers registers = read_registers(session, request);

    // As i2cdump: the rows that hold the range, blanks for the registers
    // outside it.
    std::ostream& out = session.out();
    out << table_header() << "    0123456789abcdef\n";
    const int first_row = range.first - range.first % kTableRowLength;
    for (int row = first_row; row <= range.last; row += kTableRowLength) {
        std::string text;
        out << hex_lower_bare(row) << ": ";
        for (int reg = row; reg < row + kTableRowLength; ++reg) {
            const std::optional<unsigned char>& byte = registers[static_cast<std::size_t>(reg)];
            if (!range.holds(reg)) {
                out << "   ";
                text += ' ';
                continue;
            }
            out << (byte ? hex_lower_bare(*byte) : "XX") << ' ';
            text += shown(byte);
        }
        out << "   " << text << '\n';
    }
    // A table of nothing but XX is no dump, as a detect that found nothing.
    if (std::none_of(registers.begin(), registers.end(), [](const auto& byte) { return byte.has_value(); })) {
        throw no_answer("the device at " + hex_lower(request.address) +
                        " answers its address but did not acknowledge a single register number");
    }
    return kExitOk;
}

std::string dump_plan(const DumpRequest& request)
{
    return what_is_written(request);
}

}  // namespace lptbus::tool
