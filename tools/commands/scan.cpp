// scan: every 7-bit address, as i2cdetect shows them.
#include <memory>
#include <optional>
#include <ostream>

#include <CLI/CLI.hpp>

#include "bus/messages.h"
#include "cli/errors.h"
#include "cli/numbers.h"
#include "commands/commands.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

// The reserved addresses are probed only when asked for.
constexpr int kFirstUsual = kFirstUsualAddress;
constexpr int kLastUsual = kLastUsualAddress;
constexpr int kAddressCount = kHighestAddress + 1;

// Where a quick write could corrupt a part, i2cdetect probes by reading:
// a write-protect latch at 0x30-0x37, EEPROMs at 0x50-0x5F, which take the
// quick write's R/W bit for a data bit.
struct Range {
    int first;
    int last;
};
constexpr Range kReadProbed[] = {{0x30, 0x37}, {0x50, 0x5F}};

enum class Probe { Usual, QuickWrite, ReadByte };

struct ScanArgs {
    bool quick_write = false;
    bool read_byte = false;
    bool all = false;
    std::optional<int> first;
    std::optional<int> last;
};

bool read_probed(int address)
{
    for (const Range& r : kReadProbed) {
        if (address >= r.first && address <= r.last) return true;
    }
    return false;
}

// True when a device answered; exit 1 when the clock stays low.
bool answers(int address, Probe probe)
{
    const bool read = probe == Probe::ReadByte || (probe == Probe::Usual && read_probed(address));
    std::vector<BusMessage> messages = {{address, read, std::vector<unsigned char>(read ? 1 : 0)}};
    const lptbus_i2c_result result = send_messages(messages);
    if (result.status == LPTBUS_OK) return true;
    if (result.status == LPTBUS_ERROR_NACK_ADDRESS) return false;
    throw no_answer(failure_text(messages, result));
}

int scan(Session& session, const ScanArgs& args)
{
    if (args.quick_write && args.read_byte) throw setup_error("scan: -q and -r exclude each other");
    const Probe probe = args.quick_write ? Probe::QuickWrite : args.read_byte ? Probe::ReadByte : Probe::Usual;
    const int first = args.first.value_or(args.all ? 0 : kFirstUsual);
    const int last = args.last.value_or(args.all ? kHighestAddress : kLastUsual);
    if (first > last) throw setup_error("scan: FIRST " + hex_byte(first) + " is above LAST " + hex_byte(last));
    session.open_port();

    std::ostream& out = session.out();
    out << table_header() << '\n';
    for (int row = 0; row < kAddressCount; row += kTableRowLength) {
        out << hex_lower_bare(row) << ": ";
        for (int address = row; address < row + kTableRowLength; ++address) {
            if (address < first || address > last) {
                out << "   ";
            } else {
                out << (answers(address, probe) ? hex_lower_bare(address) : "--") << ' ';
            }
            out.flush();
        }
        out << '\n';
    }
    return kExitOk;
}

}  // namespace

void add_scan_command(CLI::App& app, CommandChoice& choice)
{
    auto args = std::make_shared<ScanArgs>();
    auto* cmd = app.add_subcommand(
        "scan", "Probe every 7-bit address and show the answers in i2cdetect's grid (0x08-0x77 unless told; "
                "a quick write, or a one-byte read at 0x30-0x37 and 0x50-0x5f)");
    cmd->add_flag("-q", args->quick_write, "Probe every address with a quick write (can corrupt EEPROMs)");
    cmd->add_flag("-r", args->read_byte, "Probe every address with a one-byte read");
    cmd->add_flag("-a", args->all, "Probe 0x00-0x7f, the reserved addresses too");
    cmd->add_option("FIRST", args->first, "First address to probe")
        ->transform(number_in(0, kHighestAddress, "address"));
    cmd->add_option("LAST", args->last, "Last address to probe")->transform(number_in(0, kHighestAddress, "address"));
    cmd->callback([&choice, args] { choice.action = [args](Session& s) { return scan(s, *args); }; });
}

}  // namespace lptbus::tool
