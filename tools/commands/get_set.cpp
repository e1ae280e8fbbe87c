// get and set: an expander's pins by sub-address, or any device's register
// in the manner of i2cget and i2cset, without their bus number.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/numbers.h"
#include "base/typed_words.h"
#include "bus/expander_address.h"
#include "bus/i2c_habits.h"
#include "bus/messages.h"
#include "bus/register_modes.h"
#include "bus/reserved_addresses.h"
#include "commands/commands.h"
#include "commands/register_access.h"
#include "lptbus.h"

namespace lptbus::tool {

namespace {

// A decimal 0-7 is a sub-address, which takes no more words; a decimal
// first word with more, or after -y, is an i2c-tools bus number.
constexpr OwnVerb kGet = {"get", "i2cget", "a sub-address 0-7 or a 7-bit address", 1, 1, true};
constexpr OwnVerb kSet = {"set", "i2cset", "a sub-address 0-7 or a 7-bit address", 2, 2, true};

std::string expander_name(int sub_address)
{
    return "sub-address " + std::to_string(sub_address) + " (" + hex_byte(write_address(sub_address)) + ")";
}

// What get and set name: an expander by sub-address (0-7), as the library's
// expander functions take it, or any device by its 7-bit address.
struct Target {
    int number = 0;
    bool sub_address() const { return number <= kMaxSubAddress; }
};

int get_expander(Session& session, int sub_address)
{
    int pins = 0;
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
        throw no_answer("the expander at " + expander_name(sub_address) + " answers its address but did not "
                        "acknowledge " + hex_byte(value) + ": check that it is a PCF8574");
    }
    return kExitOk;
}

// An expander's pins, or a register of any device, as the words say.
int get(Session& session, Target target, const RegisterRead& read)
{
    session.open_port();
    if (target.sub_address()) return get_expander(session, target.number);
    session.out() << read_register(session, read) << '\n';
    return kExitOk;
}

int set(Session& session, Target target, int value, const RegisterWrite& write)
{
    session.open_port();
    if (target.sub_address()) return set_expander(target.number, value);
    write_register(session, write);
    return kExitOk;
}

// A byte 0-255 typed for the argument `name`; else a usage error.
int checked_byte(const std::string& text, const char* name, const char* what)
{
    const std::string error = number_error(text, 0, kMaxByte, what);
    if (!error.empty()) throw CLI::ValidationError(name, error);
    return static_cast<int>(*parse_number(text));
}

// 0-7 in decimal a sub-address, 0x08-0x77 a 7-bit address (i2c-tools' usual
// range); 0x00-0x07 in hex are the reserved addresses they look like.
Target target_of(const std::string& word)
{
    const std::optional<long long> number = parse_number(word);
    const std::string neither = "address " + word + " is neither a sub-address 0-7 nor a 7-bit address 0x08-0x77";
    if (!number || *number > kLastUsualAddress) throw CLI::ValidationError("ADDRESS", neither);
    const int value = static_cast<int>(*number);
    if (!reserved_address(value) || (value <= kMaxSubAddress && !typed_in_hex(word))) return Target{value};
    throw CLI::ValidationError("ADDRESS", reserved_refusal(value) +
                                              " (0-7 in decimal name the classic expanders by sub-address)");
}

constexpr const char* kTargetHelp =
    "0-7: the expander at that sub-address (0x38-0x3f); 0x08-0x77: the device at that 7-bit address";
constexpr const char* kRegisterHelp = "Register 0-255, written before the byte (only with a 7-bit address)";

// The words are read as typed (base/typed_words.h), so the options keep them
// rather than a variable.
void add_get(CLI::App& app, CommandChoice& choice)
{
    auto* get_cmd = app.add_subcommand(
        "get", "Read one byte, as i2cget does without its bus number: an expander's pins, or any device's byte, "
               "register, word or block");
    get_cmd->add_option("ADDRESS", kTargetHelp)->required()->type_name("0-7|0x08-0x77");
    get_cmd->add_option("REGISTER", kRegisterHelp)->type_name("0-255");
    get_cmd->add_option("MODE",
                        "i2cget's mode: b byte (the default), w word, c register number and a STOP, then a byte, "
                        "i I2C block of LENGTH bytes")
        ->check(names_modes(kReadModeLetters));
    get_cmd->add_option("LENGTH", "Bytes of an I2C block read, 1-32 (default 32)")
        ->type_name("1-32");
    accept_extra_words(*get_cmd);
    get_cmd->callback([&choice, get_cmd] {
        const TypedWords typed = typed_words(*get_cmd, {"ADDRESS", "REGISTER", "MODE", "LENGTH"});
        if (auto habit = bus_number_habit(kGet, typed.words, typed.yes)) throw CLI::ValidationError(*habit);
        const Target target = target_of(typed.words.front());
        RegisterRead read;
        read.address = target.number;
        if (!target.sub_address()) {
            refuse_words(parse_read_words({typed.words.begin() + 1, typed.words.end()}, read));
        }
        choice.action = [target, read](Session& s) { return get(s, target, read); };
    });
}

// ADDRESS VALUE, ADDRESS REGISTER VALUE... [MODE]: the words after the
// address are told apart by their count, then checked.
void add_set(CLI::App& app, CommandChoice& choice)
{
    auto* set_cmd = app.add_subcommand(
        "set", "Write one byte, as i2cset does without its bus number: an expander's pins, or any device's byte, "
               "register, word or block");
    set_cmd->add_option("ADDRESS", kTargetHelp)->required()->type_name("0-7|0x08-0x77");
    set_cmd->add_option("REGISTER", kRegisterHelp)->type_name("0-255");
    set_cmd->add_option("VALUE",
                        "Byte 0-255 (on an expander a 1 bit leaves the pin high, as an input); after a REGISTER, "
                        "i2cset's values and mode: b byte (the default), w word, s SMBus block, i I2C block")
        ->expected(1, CLI::detail::expected_max_vector_size)
        ->allow_extra_args()
        ->type_name("0-255");
    set_cmd->callback([&choice, set_cmd] {
        const TypedWords typed = typed_words(*set_cmd, {"ADDRESS", "REGISTER", "VALUE"});
        if (auto habit = bus_number_habit(kSet, typed.words, typed.yes)) throw CLI::ValidationError(*habit);
        if (typed.words.size() < 2) throw CLI::RequiredError("VALUE");
        const Target target = target_of(typed.words.front());
        RegisterWrite write;
        write.address = target.number;
        int value = 0;
        if (target.sub_address()) {
            value = checked_byte(typed.words[1], "VALUE", "value");
        } else {
            refuse_words(parse_write_words({typed.words.begin() + 1, typed.words.end()}, "VALUE", write));
        }
        choice.action = [target, value, write](Session& s) { return set(s, target, value, write); };
    });
}

}  // namespace

void add_get_set_commands(CLI::App& app, CommandChoice& choice)
{
    add_get(app, choice);
    add_set(app, choice);
}

}  // namespace lptbus::tool
