// dump: a device's registers in i2cdump's table, without its bus number.
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "bus/messages.h"
#include "bus/reserved_addresses.h"
#include "bus/expander_address.h"
#include "base/errors.h"
#include "bus/i2c_habits.h"
#include "base/numbers.h"
#include "base/typed_words.h"
#include "commands/commands.h"
#include "commands/register_dump.h"

namespace lptbus::tool {

namespace {

// Passed to bus_number_habit in the callback; when the typed words match that habit, its message
// becomes a usage error instead of a misread ADDRESS.
constexpr OwnVerb kDump = {"dump", "i2cdump", "the device's 7-bit address", 1, 1, false};

// Filled in by CLI11 while parsing and read later in the callback; it is held through a shared_ptr
// so both see the same storage after add_dump_command returns.
struct DumpArgs {
    std::string address;
    bool sequential = false;
    bool yes = false;
    std::string range;  // FIRST-LAST; every register when empty
};

// Any 7-bit address but a reserved one; a sub-address 0-7 is get's and set's.
int dump_address(const std::string& word)
{
    // number_error checks that the word parses and lies in 0..kHighestAddress, so the dereference
    // of parse_number below never sees an unparsed word.
    const std::string error = number_error(word, 0, kHighestAddress, "address");
    if (!error.empty()) throw CLI::ValidationError("ADDRESS", error);
    const int address = static_cast<int>(*parse_number(word));
    if (!reserved_address(address)) return address;
    std::string message = reserved_refusal(address);
    // Only a decimal 0-7 gets the hint, because typed in hex (say 0x03) the word plainly names the
    // reserved address itself; for the word "3" the hint names the expander address kFirstPcf8574A
    // + 3.
    if (typed_in_decimal(word) && address <= kMaxSubAddress) {
        message += " (a sub-address 0-7 names an expander for get and set only: dump the one at sub-address " +
                   word + " by its address, " + hex_byte(kFirstPcf8574A + address) + ")";
    }
    // Reserved addresses above kMaxSubAddress, or typed in hex, get the bare refusal.
    throw CLI::ValidationError("ADDRESS", message);
}

}  // namespace

void add_dump_command(CLI::App& app, CommandChoice& choice)
{
    auto args = std::make_shared<DumpArgs>();
    auto* cmd = app.add_subcommand("dump", "Show a device's 256 registers in i2cdump's table: a register read per "
                                           "byte (write its number, repeated START, read one byte); asks first, "
                                           "as i2cdump does, unless -y");
    // ADDRESS is kept as the typed string and checked in the callback, so the refusal can depend
    // on whether it was typed in decimal or hex.
    cmd->add_option("ADDRESS", args->address, "7-bit address, 0x08-0x77")->required()->type_name("0x08-0x77");
    cmd->add_flag("--sequential", args->sequential,
                  "Write the first register, then read them all in one go (an EEPROM's sequential read)");
    cmd->add_option("-r", args->range, "Only registers FIRST-LAST, e.g. 0x10-0x1f, as i2cdump -r")
        ->type_name("FIRST-LAST");
    cmd->add_flag("-y,--yes", args->yes,
                  "Do not ask before writing register numbers to the device (as i2cdump -y)");
    // Stray words pass parsing so that the callback can answer them with dump's own message rather
    // than a generic one.
    accept_extra_words(*cmd);
    cmd->callback([&choice, args, cmd] {
        const TypedWords typed = typed_words(*cmd, {"ADDRESS"});
        // The habit check runs before refuse_extra_words, so its more specific message wins when
        // both would apply.
        if (auto habit = bus_number_habit(kDump, typed.words, typed.yes)) throw CLI::ValidationError(*habit);
        refuse_extra_words(*cmd, typed,
                           "dump takes one ADDRESS; i2cdump's mode letters go to 'lptbus i2cdump -y BUS ADDRESS MODE'");
        DumpRequest request;
        // Checked in the callback, at parse time, so a bad address is a usage error before any
        // port is opened.
        request.address = dump_address(args->address);
        request.mode = args->sequential ? DumpMode::Sequential : DumpMode::ByteData;
        if (!args->range.empty()) {
            const std::optional<RegisterRange> range = parse_register_range(args->range);
            if (!range) throw CLI::ValidationError("-r", register_range_error(args->range));
            request.range = *range;
        }
        // The action copies request and yes so that it depends on nothing from parsing when the
        // session runs it.
        choice.action = [request, yes = args->yes](Session& s) -> int {
            // The port is opened before the question so that the plan can name the port's address.
            const int port = s.open_port();
            const std::string plan = "dump will " + dump_plan(request) + ", on the port at " + hex_port(port) + ".\n";
            // Declining is not a failure: it exits with kExitOk and touches no register.
            if (!yes && !s.confirm("dump", plan + kExpanderPinsNote)) return kExitOk;
            return print_register_dump(s, request);
        };
    });
}

}  // namespace lptbus::tool
