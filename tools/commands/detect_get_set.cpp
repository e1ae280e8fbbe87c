// detect, get and set: the expanders on the bus, and any device in the
// manner of i2cget and i2cset.
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bus/expander_address.h"
#include "bus/messages.h"
#include "cli/errors.h"
#include "cli/numbers.h"
#include "commands/commands.h"
#include "lptbus.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

// Names an expander in error text by its sub-address, followed in brackets by the write address
// write_address gives for it.
std::string expander_name(int sub_address)
{
    return "sub-address " + std::to_string(sub_address) + " (" + hex_byte(write_address(sub_address)) + ")";
}

// What get and set name: an expander by sub-address (0-7), as the library's
// expander functions take it, or any device by its 7-bit address.
struct Target {
    int number = 0;
    // Numbers up to kMaxSubAddress go to the library's expander functions; larger ones are 7-bit
    // device addresses. target_number has already bounded number to 0..kLastUsualAddress.
    bool sub_address() const { return number <= kMaxSubAddress; }
};

int get_expander(Session& session, int sub_address)
{
    int pins = 0;
    // A zero return means no expander acknowledged at that sub-address, so pins is never printed
    // in that case.
    if (_iic_rx_pcf8574(&pins, sub_address) == 0) {
        throw no_answer("no expander answered at " + expander_name(sub_address) +
                        ": check its address pins and wiring, or run 'lptbus detect'");
    }
    session.out() << hex_byte(pins) << '\n';
    return kExitOk;
}

int set_expander(int sub_address, int value)
{
    if (iic_tx_pcf8574(value, sub_address) == 0) {
        // The write does not say which byte went unanswered; a read does.
        int pins = 0;
        if (_iic_rx_pcf8574(&pins, sub_address) == 0) {
            throw no_answer("no expander answered at " + expander_name(sub_address) +
                            ": check its address pins and wiring, or run 'lptbus detect'");
        }
        // This is reached only when the read back succeeded: the expander acknowledged its
        // address, so the written data byte was the one refused.
        throw no_answer("the expander at " + expander_name(sub_address) + " answers its address but did not "
                        "acknowledge " + hex_byte(value) + ": check that it is a PCF8574");
    }
    return kExitOk;
}

[[noreturn]] void refuse_register(const char* command)
{
    throw setup_error(std::string(command) + ": 0-7 names an expander by its sub-address, which takes no register; "
                      "name the device by its 7-bit address (0x08-0x77) to reach a register");
}

// i2cget: one byte read, or with a register its number written, a repeated
// START and one byte read.
int get(Session& session, Target target, std::optional<int> reg)
{
    // The register check comes before open_port, so "get 3 5" is refused before the port is
    // opened.
    if (target.sub_address() && reg) refuse_register("get");
    session.open_port();
    if (target.sub_address()) return get_expander(session, target.number);
    std::vector<BusMessage> messages;
    // With a register, "get 0x50 0x10" sends a write of byte 0x10 to 0x50 and then a one-byte read
    // from 0x50. The byte printed is always the last message's.
    if (reg) messages.push_back({target.number, false, {static_cast<unsigned char>(*reg)}});
    messages.push_back({target.number, true, std::vector<unsigned char>(1)});
    transfer_or_fail(messages);
    session.out() << hex_lower(messages.back().bytes[0]) << '\n';
    return kExitOk;
}

// i2cset: one byte written, or a register's number and then its value.
int set(Session& session, Target target, std::optional<int> reg, int value)
{
    if (target.sub_address() && reg) refuse_register("set");
    session.open_port();
    if (target.sub_address()) return set_expander(target.number, value);
    std::vector<unsigned char> bytes;
    // "set 0x50 0x10 0xab" becomes one write message to 0x50 carrying the two bytes 0x10 and 0xab.
    // Without a register, the message carries 0xab alone.
    if (reg) bytes.push_back(static_cast<unsigned char>(*reg));
    bytes.push_back(static_cast<unsigned char>(value));
    std::vector<BusMessage> messages = {{target.number, false, bytes}};
    transfer_or_fail(messages);
    return kExitOk;
}

// One row of detect's table.
struct Found {
    int address = 0;
    std::optional<int> sub_address;  // the classic expanders only
    std::optional<int> pins;         // nothing when no expander answered
};

// A PCF8574 (not A) at 0x20-0x27 is beyond the library's sub-addresses: a
// one-byte read to its 7-bit address. A clock that stays low ends the
// search (exit 1): no address would answer through it.
std::optional<int> read_pcf8574(int address)
{
    std::vector<BusMessage> messages = {{address, true, std::vector<unsigned char>(1)}};
    const lptbus_i2c_result result = send_messages(messages);
    // Only a timeout ends the search. Any other non-OK status, such as an unanswered address, just
    // marks this address as empty.
    if (result.status == LPTBUS_ERROR_TIMEOUT) throw no_answer(failure_text(messages, result));
    if (result.status != LPTBUS_OK) return std::nullopt;
    return messages[0].bytes[0];
}

// Rows with no pins are skipped, and sub-addressed rows and plain addresses are listed apart.
// Sub-addresses 0 and 3 plus an answer at 0x20 give "sub-address 0, 3 and at " followed by 0x20 in
// hex_lower's form. An empty result means nothing answered.
std::string list_found(const std::vector<Found>& rows)
{
    std::string subs;
    std::string addresses;
    for (const Found& row : rows) {
        if (!row.pins) continue;
        if (row.sub_address) {
            subs += (subs.empty() ? "" : ", ") + std::to_string(*row.sub_address);
        } else {
            addresses += (addresses.empty() ? "" : ", ") + hex_lower(row.address);
        }
    }
    std::string text;
    if (!subs.empty()) text = "sub-address " + subs;
    if (!addresses.empty()) text += (text.empty() ? "" : " and at ") + addresses;
    return text;
}

// A byte 0-255 typed for the argument `name`; else a usage error.
int checked_byte(std::string text, const char* name, const char* what)
{
    // The validator may rewrite text in place when it accepts it, and stoi reads text as the
    // validator left it. An error string becomes a ValidationError naming the argument.
    const std::string error = number_in(0, kMaxByte, what)(text);
    if (!error.empty()) throw CLI::ValidationError(name, error);
    return std::stoi(text);
}

Target target_of(int number)
{
    return Target{number};
}

// 0-7 a sub-address, 0x08-0x77 a 7-bit address (i2c-tools' usual range).
CLI::Validator target_number(const std::string& what)
{
    const CLI::Validator in_range = number_in(0, kLastUsualAddress, what);
    return CLI::Validator(
        [in_range, what](std::string& text) -> std::string {
            // in_range runs on a copy, so a rejected word is quoted in the message exactly as
            // typed. Only accepted text is replaced by what the validator made of it.
            std::string checked = text;
            if (!in_range(checked).empty()) {
                return what + " " + text + " is neither a sub-address 0-7 nor a 7-bit address 0x08-0x77";
            }
            text = checked;
            return {};
        },
        "0-7|0x08-0x77", what);
}

}  // namespace

int detect(Session& session)
{
    std::ostream& out = session.out();
    // open_port comes first, and the status line is printed before any expander is read.
    const int port = session.open_port();
    out << "port " << hex_port(port) << " (--port " << session.port_choice().name()
        << "): adapter answered, status " << hex_byte(iic_ok()) << '\n';

    std::vector<Found> rows;
    // The PCF8574 range is read by 7-bit address through read_pcf8574, one row per address with no
    // sub-address. The PCF8574A range goes through the library's sub-address read, so those rows
    // carry sub-addresses from 0 upward.
    for (int address = kFirstPcf8574; address < kFirstPcf8574 + kSubAddressCount; ++address) {
        rows.push_back({address, std::nullopt, read_pcf8574(address)});
    }
    for (int sub = 0; sub < kSubAddressCount; ++sub) {
        int pins = 0;
        const bool present = _iic_rx_pcf8574(&pins, sub) != 0;
        rows.push_back({kFirstPcf8574A + sub, sub, present ? std::optional(pins) : std::nullopt});
    }

    out << "address  sub  present  pins\n";
    for (const Found& row : rows) {
        char line[48];
        std::snprintf(line, sizeof line, "%-7s  %3s  %-7s  %s\n", hex_lower(row.address).c_str(),
                      row.sub_address ? std::to_string(*row.sub_address).c_str() : "-", row.pins ? "yes" : "-",
                      row.pins ? hex_byte(*row.pins).c_str() : "-");
        out << line;
    }
    const std::string found = list_found(rows);
    // The table is printed before this check, so even a failed detect shows every row.
    if (found.empty()) {
        throw no_answer("no expander answered on port " + hex_port(port) +
                        ": check the expanders' supply, address pins and wiring");
    }
    out << "expanders at " << found << '\n';
    return kExitOk;
}

void add_expander_commands(CLI::App& app, CommandChoice& choice)
{
    auto* detect_cmd = app.add_subcommand(
        "detect", "Open the port and read every PCF8574 (0x20-0x27) and PCF8574A (0x38-0x3f, sub-address 0-7)");
    detect_cmd->callback([&choice] { choice.action = detect; });

    constexpr const char* kTargetHelp =
        "0-7: the expander at that sub-address (0x38-0x3f); 0x08-0x77: the device at that 7-bit address";
    constexpr const char* kRegisterHelp = "Register 0-255, written before the byte (only with a 7-bit address)";

    struct GetArgs {
        int target = 0;
        std::optional<int> reg;
    };
    // The options write into this shared GetArgs during parsing, and the shared_ptr keeps it alive
    // after this function returns. The action copies it (args = *get_args), so a later parse of
    // the same app cannot change an action already chosen.
    auto get_args = std::make_shared<GetArgs>();
    auto* get_cmd = app.add_subcommand(
        "get", "Read one byte, as i2cget does: an expander's pins, or any device's byte or register");
    get_cmd->add_option("ADDRESS", get_args->target, kTargetHelp)->required()->transform(target_number("address"));
    get_cmd->add_option("REGISTER", get_args->reg, kRegisterHelp)->transform(number_in(0, kMaxByte, "register"));
    // choice is captured by reference, so it must outlive every parse of this app.
    get_cmd->callback([&choice, get_args] {
        choice.action = [args = *get_args](Session& s) { return get(s, target_of(args.target), args.reg); };
    });

    // ADDRESS VALUE or ADDRESS REGISTER VALUE: the words after the address
    // are told apart by their count, then checked.
    struct SetArgs {
        int target = 0;
        std::optional<std::string> first;
        std::optional<std::string> second;
    };
    auto set_args = std::make_shared<SetArgs>();
    auto* set_cmd = app.add_subcommand(
        "set", "Write one byte, as i2cset does: an expander's pins, or any device's byte or register");
    set_cmd->add_option("ADDRESS", set_args->target, kTargetHelp)->required()->transform(target_number("address"));
    // REGISTER and VALUE are bound as plain strings with no check, since which is which depends on
    // how many words follow the address.
    set_cmd->add_option("REGISTER", set_args->first, kRegisterHelp);
    set_cmd->add_option("VALUE", set_args->second, "Byte 0-255 (on an expander a 1 bit leaves the pin high, as an input)");
    set_cmd->callback([&choice, set_args] {
        const SetArgs& args = *set_args;
        // With no word after the address, VALUE is the missing one. With one word, that word is
        // the value; with two, the first is the register. "set 3 0xff" gives value 0xff and no
        // register; "set 0x50 0x10 0xab" gives register 0x10 and value 0xab.
        if (!args.first) throw CLI::RequiredError("VALUE");
        const std::optional<std::string>& value_word = args.second ? args.second : args.first;
        // The value is checked before the register, so when both are out of range the error names
        // VALUE.
        const int value = checked_byte(*value_word, "VALUE", "value");
        const std::optional<int> reg =
            args.second ? std::optional(checked_byte(*args.first, "REGISTER", "register")) : std::nullopt;
        // A register given with a sub-address is refused only when the action runs, by set's call
        // to refuse_register.
        choice.action = [target = args.target, reg, value](Session& s) {
            return set(s, target_of(target), reg, value);
        };
    });
}

}  // namespace lptbus::tool
