// i2cget and i2cset in their own words: BUS ADDRESS [REGISTER [MODE ...]],
// with -y, -f, and i2cset's -m and -r.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/typed_words.h"
#include "bus/register_modes.h"
#include "commands/commands.h"
#include "commands/i2c_tools/i2c_tools_words.h"
#include "commands/register_access.h"

namespace lptbus::tool {

namespace {

// Registers the i2cget and i2cset subcommands, with GetSetWords holding each one's parsed words.
// The options are bound by reference to the struct's fields. The struct is therefore made shared
// and captured by each callback, so it outlives the add_ function. A callback runs after parsing
// and turns the words into a RegisterRead or RegisterWrite, refusing bad ones before anything
// touches the bus. It stores an action in choice.action. That action runs later with a Session. It
// calls ready first, passing -y's flag and a description of the request. When ready returns false,
// the action ends with kExitOk without reading or writing; otherwise it reads or writes and prints
// the result.
struct GetSetWords {
    I2cToolsWords common;
    std::string address;
    std::string reg;
    std::string mode;
    std::string length;
    std::vector<std::string> values;
    std::string mask;
    bool read_back = false;
};

void add_i2cget(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<GetSetWords>();
    auto* cmd = app.add_subcommand("i2cget", "i2cget's words: read a byte, word or block from a device on BUS "
                                             "(asks first unless -y)");
    add_i2c_tools_words(*cmd, words->common, nullptr);
    cmd->add_option("ADDRESS", words->address, "7-bit address")->required()->check(device_address());
    cmd->add_option("REGISTER", words->reg, "Register 0-255 (i2cget's data address); without it, a byte is read")
        ->type_name("0-255");
    cmd->add_option("MODE", words->mode,
                    "b byte (the default), w word, c register number and a STOP, then a byte, i I2C block")
        ->check(names_modes(kReadModeLetters));
    cmd->add_option("LENGTH", words->length, "Bytes of an I2C block read, 1-32 (default 32)")->type_name("1-32");
    accept_extra_words(*cmd);
    cmd->callback([&choice, words, cmd] {
        const PortChoice bus = take_bus(words->common, choice, false);
        // Only the words typed for these positionals go on to parse_read_words, which fills in the
        // rest of read; any error it returns is turned into a refusal before the action exists.
        const TypedWords typed = typed_words(*cmd, {"REGISTER", "MODE", "LENGTH"});
        RegisterRead read;
        read.address = device_address_of(words->address);
        refuse_words(parse_read_words(typed.words, read));
        // Captures bus and read by value, so the action no longer needs words once the callback
        // has run.
        choice.action = [bus, read, yes = words->common.yes](Session& s) -> int {
            if (!ready(s, bus, yes, "i2cget", describe(read))) return kExitOk;
            // read_register returns one line: a byte, a word, or a block's bytes separated by
            // spaces.
            s.out() << read_register(s, read) << '\n';
            return kExitOk;
        };
    });
}

void add_i2cset(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<GetSetWords>();
    auto* cmd = app.add_subcommand("i2cset", "i2cset's words: write a byte, word or block to a device on BUS "
                                             "(asks first unless -y)");
    add_i2c_tools_words(*cmd, words->common, nullptr);
    cmd->add_option("ADDRESS", words->address, "7-bit address")->required()->check(device_address());
    cmd->add_option("REGISTER", words->reg,
                    "Register 0-255 (i2cset's data address); alone, the one byte written (mode c)")
        ->required()
        ->type_name("0-255");
    cmd->add_option("VALUE", words->values,
                    "The values (bytes; one word 0-65535 for w) and the mode: b byte (the default), w word, "
                    "c no value, s SMBus block (the count first), i I2C block")
        ->type_name("0-255");
    cmd->add_option("-m", words->mask, "Change only the bits set in MASK: the register is read first")
        ->type_name("MASK");
    cmd->add_flag("-r", words->read_back, "Read the register back and fail (exit 1) when it holds something else");
    cmd->callback([&choice, words, cmd] {
        const PortChoice bus = take_bus(words->common, choice, false);
        // VALUE collects every remaining word, so the mode letter arrives among the values and
        // parse_write_words sorts them apart.
        const TypedWords typed = typed_words(*cmd, {"REGISTER", "VALUE"});
        RegisterWrite write;
        write.address = device_address_of(words->address);
        refuse_words(parse_write_words(typed.words, "REGISTER", write));
        // -m is checked against 0 to kMaxWord before parse_number is dereferenced, so a bad mask
        // fails here as a CLI::ValidationError naming -m; "-m 0x0f" gives mask 15.
        if (!words->mask.empty()) {
            const std::string error = number_error(words->mask, 0, kMaxWord, "mask");
            if (!error.empty()) throw CLI::ValidationError("-m", error);
            write.mask = static_cast<int>(*parse_number(words->mask));
        }
        write.read_back = words->read_back;
        // Runs after the mask and read_back are filled in, so check_write_options sees the whole
        // request.
        refuse_words(check_write_options(write));
        choice.action = [bus, write, yes = words->common.yes](Session& s) -> int {
            if (!ready(s, bus, yes, "i2cset", describe(write))) return kExitOk;
            // Without -r, write_register returns an empty string and nothing is printed; with -r a
            // mismatch throws from inside it instead.
            const std::string read_back = write_register(s, write);
            if (!read_back.empty()) s.out() << read_back << '\n';
            return kExitOk;
        };
    });
}

}  // namespace

// Both commands share choice; whichever subcommand is parsed sets its action.
void add_i2cget_i2cset_commands(CLI::App& app, CommandChoice& choice)
{
    add_i2cget(app, choice);
    add_i2cset(app, choice);
}

}  // namespace lptbus::tool
