// scan: every 7-bit address, as i2cdetect shows them, without its bus number.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "base/typed_words.h"
#include "bus/i2c_habits.h"
#include "bus/messages.h"
#include "bus/reserved_addresses.h"
#include "commands/address_grid.h"
#include "commands/commands.h"

namespace lptbus::tool {

namespace {

// Passed to bus_number_habit with the words typed after scan; any message that check returns stops
// the command before the range is read.
constexpr OwnVerb kScan = {"scan", "i2cdetect", "the first address to probe", 0, 2, false};

// Filled by CLI11 while the line is parsed and read in the callback. An empty first or last means
// the default end of the range.
struct ScanArgs {
    bool quick_write = false;
    bool read_byte = false;
    bool all = false;
    std::string first;
    std::string last;
};

// FIRST or LAST: any 7-bit address, a reserved one only with -a.
int range_end(const std::string& word, const char* name, bool all)
{
    // The dereference below relies on this check: an empty error means the word is a number from 0
    // to kHighestAddress.
    const std::string error = number_error(word, 0, kHighestAddress, "address");
    if (!error.empty()) throw CLI::ValidationError(name, error);
    const int address = static_cast<int>(*parse_number(word));
    // For example, 0x03 without -a is refused with its reserved use named; with -a it comes back
    // as 3.
    if (!all && reserved_address(address)) {
        throw CLI::ValidationError(name, "address " + hex_byte(address) + " is reserved (" + reserved_use(address) +
                                             "): scan probes 0x08-0x77 unless -a takes in the reserved addresses");
    }
    return address;
}

AddressRange range_of(const ScanArgs& args)
{
    // A missing end falls back to the usual range, or with -a to 0 and kHighestAddress. So "scan
    // 0x10" probes from 0x10 to kLastUsualAddress.
    const int first =
        args.first.empty() ? (args.all ? 0 : kFirstUsualAddress) : range_end(args.first, "FIRST", args.all);
    const int last =
        args.last.empty() ? (args.all ? kHighestAddress : kLastUsualAddress) : range_end(args.last, "LAST", args.all);
    // Equal ends pass and probe a single address.
    if (first > last) throw CLI::ValidationError("scan: FIRST " + hex_byte(first) + " is above LAST " + hex_byte(last));
    return {first, last};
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
    cmd->add_option("FIRST", args->first, "First address to probe")->type_name("0x00-0x7f");
    cmd->add_option("LAST", args->last, "Last address to probe")->type_name("0x00-0x7f");
    // Extra words are let through the parse so the habit check below sees them first;
    // refuse_extra_words then rejects what is left.
    accept_extra_words(*cmd);
    cmd->callback([&choice, args, cmd] {
        const TypedWords typed = typed_words(*cmd, {"FIRST", "LAST"});
        if (auto habit = bus_number_habit(kScan, typed.words, typed.yes)) throw CLI::ValidationError(*habit);
        refuse_extra_words(*cmd, typed, "scan takes FIRST and LAST at most");
        // With neither flag set, Probe::Usual mixes the two by address.
        if (args->quick_write && args->read_byte) throw CLI::ValidationError("scan: -q and -r exclude each other");
        // The range is checked here, while parsing, so a bad FIRST or LAST fails before any port
        // is opened.
        const AddressRange range = range_of(*args);
        const Probe probe = args->quick_write ? Probe::QuickWrite : args->read_byte ? Probe::ReadByte : Probe::Usual;
        choice.action = [range, probe](Session& s) {
            s.open_port();
            return print_address_grid(s, range, probe);
        };
    });
}

}  // namespace lptbus::tool
