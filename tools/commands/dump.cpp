// dump: the 256 registers of a device, as i2cdump shows them.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "bus/messages.h"
#include "cli/errors.h"
#include "cli/numbers.h"
#include "commands/commands.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

constexpr int kRegisterCount = 256;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
constexpr unsigned char kErasedLow = 0x00;
constexpr unsigned char kErasedHigh = 0xFF;

constexpr char kRangeMark = '-';

// The registers to read, i2cdump's -r FIRST-LAST.
struct RegisterRange {
    int first = 0;
    int last = kRegisterCount - 1;
    bool holds(int reg) const { return reg >= first && reg <= last; }
    int count() const { return last - first + 1; }
};

std::optional<RegisterRange> parse_range(std::string_view text)
{
    const auto mark = text.find(kRangeMark);
    if (mark == std::string_view::npos) return std::nullopt;
    const auto first = parse_number(text.substr(0, mark));
    const auto last = parse_number(text.substr(mark + 1));
    if (!first || !last || *first > *last || *last >= kRegisterCount) return std::nullopt;
    return RegisterRange{static_cast<int>(*first), static_cast<int>(*last)};
}

CLI::Validator register_range()
{
    return CLI::Validator(
        [](const std::string& text) -> std::string {
            if (parse_range(text)) return {};
            return "'" + text + "' is not FIRST-LAST, two registers 0x00-0xff with FIRST not above LAST";
        },
        "FIRST-LAST", "register range");
}

struct DumpArgs {
    int address = 0;
    bool sequential = false;
    std::string range;  // FIRST-LAST; every register when empty
};

// A slot per register, 0x00-0xff: nothing where a read failed or was not made.
using Registers = std::vector<std::optional<unsigned char>>;

// One register read per byte: its number written, a repeated START, one byte
// read. A byte whose read is refused shows as XX; a device that answers not
// even the first is missing.
Registers read_one_by_one(int address, RegisterRange range)
{
    Registers registers(kRegisterCount);
    for (int reg = range.first; reg <= range.last; ++reg) {
        std::vector<BusMessage> messages = {{address, false, {static_cast<unsigned char>(reg)}},
                                            {address, true, std::vector<unsigned char>(1)}};
        const lptbus_i2c_result result = send_messages(messages);
        const bool missing = reg == range.first && result.status == LPTBUS_ERROR_NACK_ADDRESS && result.message == 0;
        if (missing || result.status == LPTBUS_ERROR_TIMEOUT) throw no_answer(failure_text(messages, result));
        if (result.status == LPTBUS_OK) registers[static_cast<std::size_t>(reg)] = messages[1].bytes[0];
    }
    return registers;
}

// The first register written, then the rest read in one go (an EEPROM's
// sequential read).
Registers read_in_sequence(int address, RegisterRange range)
{
    std::vector<BusMessage> messages = {
        {address, false, {static_cast<unsigned char>(range.first)}},
        {address, true, std::vector<unsigned char>(static_cast<std::size_t>(range.count()))}};
    transfer_or_fail(messages);
    Registers registers(kRegisterCount);
    std::copy(messages[1].bytes.begin(), messages[1].bytes.end(),
              registers.begin() + static_cast<std::ptrdiff_t>(range.first));
    return registers;
}

// i2cdump's column: 00 and FF (empty memory) as '.', other unprintables as '?'.
char shown(const std::optional<unsigned char>& byte)
{
    if (!byte) return 'X';
    if (*byte == kErasedLow || *byte == kErasedHigh) return '.';
    if (*byte < kFirstPrintable || *byte > kLastPrintable) return '?';
    return static_cast<char>(*byte);
}

int dump(Session& session, const DumpArgs& args)
{
    const RegisterRange range = args.range.empty() ? RegisterRange{} : parse_range(args.range).value();
    session.open_port();
    const Registers registers =
        args.sequential ? read_in_sequence(args.address, range) : read_one_by_one(args.address, range);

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
        throw no_answer("the device at " + hex_lower(args.address) +
                        " answers its address but did not acknowledge a single register number");
    }
    return kExitOk;
}

}  // namespace

void add_dump_command(CLI::App& app, CommandChoice& choice)
{
    auto args = std::make_shared<DumpArgs>();
    auto* cmd = app.add_subcommand("dump", "Show a device's 256 registers in i2cdump's table: a register read per "
                                           "byte (write its number, repeated START, read one byte)");
    cmd->add_option("ADDRESS", args->address, "7-bit address")
        ->required()
        ->transform(number_in(0, kHighestAddress, "address"));
    cmd->add_flag("--sequential", args->sequential,
                  "Write the first register, then read them all in one go (an EEPROM's sequential read)");
    cmd->add_option("-r", args->range, "Only registers FIRST-LAST, e.g. 0x10-0x1f, as i2cdump -r")
        ->check(register_range());
    cmd->callback([&choice, args] { choice.action = [args](Session& s) { return dump(s, *args); }; });
}

}  // namespace lptbus::tool
