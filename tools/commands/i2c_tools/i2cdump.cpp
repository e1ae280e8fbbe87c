// i2cdump in its own words: [-y] [-r FIRST-LAST] BUS ADDRESS [MODE], the
// table of dump.
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/typed_words.h"
#include "commands/commands.h"
#include "commands/i2c_tools/i2c_tools_words.h"
#include "commands/register_dump.h"

namespace lptbus::tool {

namespace {

// MODE's parse-time check through names_modes; dump_mode then maps the word to a DumpMode or
// explains why it is refused.
constexpr const char* kDumpModeLetters = "b|c|i";
// The trailing letter of a two-letter mode such as "bp", which asks for PEC.
constexpr char kPec = 'p';

// Strings stay empty unless typed; an empty mode selects byte data and an empty range selects
// every register.
struct DumpWords {
    I2cToolsWords common;
    std::string address;
    std::string mode;
    std::string bank;
    std::string range;
};

// Empty, meaning no MODE typed, or "b" gives ByteData; "c" gives Consecutive and "i" gives
// I2cBlock.
DumpMode dump_mode(const std::string& word)
{
    if (word.empty() || word == "b") return DumpMode::ByteData;
    if (word == "c") return DumpMode::Consecutive;
    if (word == "i") return DumpMode::I2cBlock;
    // The PEC test comes before the w/W/s tests, so "wp" gets the PEC message; it applies to any
    // two-character word ending in p.
    if (word.size() == 2 && word[1] == kPec) {
        throw CLI::ValidationError("MODE", "'" + word + "': the p asks for PEC (SMBus packet error checking), which "
                                           "lptbus does not compute: give the letter without it");
    }
    if (word == "w" || word == "W") {
        throw CLI::ValidationError("MODE", "'" + word + "': lptbus shows no table of words: dump bytes (b, c or i), "
                                           "or read a word with 'lptbus i2cget BUS ADDRESS REGISTER w'");
    }
    if (word == "s") {
        throw CLI::ValidationError("MODE", "'s': an SMBus block read takes its length from the device's first byte, "
                                           "which lptbus's transfers, of lengths given beforehand, cannot follow: dump "
                                           "with i");
    }
    // Any other word, such as "x", ends up here.
    throw CLI::ValidationError("MODE", "'" + word + "' is not a mode letter: b (byte data, the default), c "
                                       "(consecutive bytes) or i (I2C blocks)");
}

}  // namespace

void add_i2cdump_command(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<DumpWords>();
    auto* cmd = app.add_subcommand("i2cdump", "i2cdump's words: show the registers of a device on BUS in i2cdump's "
                                              "table, as dump does (asks first unless -y)");
    // nullptr means i2cdump refuses -a, which matches take_bus being called with all_taken false
    // below.
    add_i2c_tools_words(*cmd, words->common, nullptr);
    // device_address checks the word at parse time, which lets device_address_of parse it
    // unchecked in the callback.
    cmd->add_option("ADDRESS", words->address, "7-bit address")->required()->check(device_address());
    cmd->add_option("MODE", words->mode,
                    "b a register number written and a byte read per register (the default), c the first "
                    "number written, then a byte read at a time, i I2C blocks of 32")
        ->check(names_modes(kDumpModeLetters));
    // BANK is taken as a positional only so that it can be refused with a reason instead of as an
    // unknown word.
    cmd->add_option("BANK", words->bank, "Refused: lptbus reads no register banks")->type_name("");
    cmd->add_option("-r", words->range, "Only registers FIRST-LAST, e.g. 0x10-0x1f")->type_name("FIRST-LAST");
    cmd->callback([&choice, words] {
        // take_bus runs first, so a refused -a or a missing BUS is reported before BANK.
        const PortChoice bus = take_bus(words->common, choice, false);
        if (!words->bank.empty()) {
            throw CLI::ValidationError("BANK", "lptbus reads no register banks: i2cdump's BANK and BANKREG are not "
                                               "taken");
        }
        DumpRequest request;
        request.address = device_address_of(words->address);
        request.mode = dump_mode(words->mode);
        if (!words->range.empty()) {
            const std::optional<RegisterRange> range = parse_register_range(words->range);
            if (!range) throw CLI::ValidationError("-r", register_range_error(words->range));
            request.range = *range;
        }
        // The action copies bus, request and yes; ready opens the bus and asks with the
        // expander-pins note unless -y.
        choice.action = [bus, request, yes = words->common.yes](Session& s) -> int {
            if (!ready(s, bus, yes, "i2cdump", dump_plan(request), kExpanderPinsNote)) return kExitOk;
            return print_register_dump(s, request);
        };
    });
}

}  // namespace lptbus::tool
