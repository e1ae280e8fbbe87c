// i2cdetect in its own words: [-y] [-a] [-q|-r] BUS [FIRST LAST], the grid
// of scan.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "bus/messages.h"
#include "bus/reserved_addresses.h"
#include "base/numbers.h"
#include "commands/address_grid.h"
#include "base/errors.h"
#include "commands/commands.h"
#include "commands/i2c_tools/i2c_tools_words.h"

namespace lptbus::tool {

namespace {

// first and last stay empty unless typed, and range_of relies on that to tell whether a range was
// given.
struct DetectWords {
    I2cToolsWords common;
    bool quick_write = false;
    bool read_byte = false;
    bool list = false;
    bool functions = false;
    std::string first;
    std::string last;
};

// Example: "0x03" is refused without -a and accepted with it, while "0x80" fails number_error
// either way.
int range_end(const std::string& word, const char* name, bool all)
{
    const std::string error = number_error(word, 0, kHighestAddress, "address");
    if (!error.empty()) throw CLI::ValidationError(name, error);
    const int address = static_cast<int>(*parse_number(word));
    if (!all && reserved_address(address)) {
        throw CLI::ValidationError(name, "address " + hex_byte(address) + " is reserved (" + reserved_use(address) +
                                             "): i2cdetect probes 0x08-0x77 unless -a takes in the reserved ones");
    }
    return address;
}

AddressRange range_of(const DetectWords& words)
{
    // Exactly one of FIRST and LAST typed is an error; CLI11 alone would accept FIRST by itself.
    if (words.first.empty() != words.last.empty()) {
        throw CLI::ValidationError("i2cdetect takes FIRST and LAST together, or neither");
    }
    const bool all = words.common.all;
    if (words.first.empty()) {
        // With no range given, -a widens the scan to every address from 0 to kHighestAddress;
        // otherwise it covers kFirstUsualAddress..kLastUsualAddress.
        return all ? AddressRange{0, kHighestAddress} : AddressRange{kFirstUsualAddress, kLastUsualAddress};
    }
    // Both ends are checked before they are compared; equal ends are accepted and probe a single
    // address.
    const AddressRange range{range_end(words.first, "FIRST", all), range_end(words.last, "LAST", all)};
    // Example: FIRST 0x50 with LAST 0x40 is refused here.
    if (range.first > range.last) {
        throw CLI::ValidationError("FIRST " + hex_byte(range.first) + " is above LAST " + hex_byte(range.last));
    }
    return range;
}

}  // namespace

void add_i2cdetect_command(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<DetectWords>();
    auto* cmd = app.add_subcommand("i2cdetect", "i2cdetect's words: probe the addresses of BUS and show the grid, "
                                                "as scan does (asks first unless -y)");
    add_i2c_tools_words(*cmd, words->common, "Probe 0x00-0x7f, the reserved addresses too");
    // -l and -F take no bus: they are answered before its absence is.
    cmd->get_option("BUS")->required(false);
    cmd->add_flag("-q", words->quick_write, "Probe every address with a quick write (can corrupt EEPROMs)");
    cmd->add_flag("-r", words->read_byte, "Probe every address with a one-byte read");
    cmd->add_flag("-l", words->list, "Refused: the buses are the parallel ports (see BUS); 'lptbus detect' opens one");
    cmd->add_flag("-F", words->functions, "Refused: the bus is bit-banged and does every transfer i2ctransfer makes");
    cmd->add_option("FIRST", words->first, "First address to probe (with LAST)")->type_name("0x00-0x7f");
    cmd->add_option("LAST", words->last, "Last address to probe")->type_name("0x00-0x7f");
    cmd->callback([&choice, words] {
        // -l and -F are refusals with a reason, checked ahead of take_bus so they need no BUS.
        if (words->list) {
            throw CLI::ValidationError("-l", "lptbus lists no buses: they are its parallel ports, numbered as --port "
                                             "numbers them: " + bus_names() + "; 'lptbus detect' finds the adapter");
        }
        if (words->functions) {
            throw CLI::ValidationError("-F", "lptbus's bus is bit-banged: every transfer i2ctransfer makes, and "
                                             "i2cget's, i2cset's and i2cdump's modes but SMBus block reads and PEC");
        }
        // Neither flag set selects Probe::Usual.
        if (words->quick_write && words->read_byte) {
            throw CLI::ValidationError("i2cdetect: -q and -r exclude each other");
        }
        // all_taken is true because i2cdetect gives -a a meaning; a missing BUS is reported here
        // only after the flag checks above.
        const PortChoice bus = take_bus(words->common, choice, true);
        const AddressRange range = range_of(*words);
        // Which probe follows the flags: -q gives QuickWrite, -r gives ReadByte, and neither gives
        // Usual.
        const Probe probe = words->quick_write ? Probe::QuickWrite : words->read_byte ? Probe::ReadByte : Probe::Usual;
        choice.action = [bus, range, probe, yes = words->common.yes](Session& s) -> int {
            // The question describes the range and probe chosen; declining exits with kExitOk and
            // probes nothing.
            if (!ready(s, bus, yes, "i2cdetect", describe_probe(range, probe))) return kExitOk;
            return print_address_grid(s, range, probe);
        };
    });
}

}  // namespace lptbus::tool
