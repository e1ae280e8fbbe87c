// transfer: messages to any 7-bit address in one transaction, as i2ctransfer
// takes and prints them, without its bus number.
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/typed_words.h"
#include "bus/i2c_habits.h"
#include "bus/transfer_words.h"
#include "commands/commands.h"
#include "commands/message_transfer.h"

namespace lptbus::tool {

namespace {

// A first word in decimal is never a message: it is i2ctransfer's bus number.
constexpr OwnVerb kTransfer = {"transfer", "i2ctransfer", "a message such as w1@0x50", 1, 0, false};

}  // namespace

void add_transfer_command(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand(
        "transfer", "Send messages as one transaction, in i2ctransfer's syntax, and print the bytes read: "
                    "e.g. 'transfer w1@0x50 0x00 r8' (a message without @ goes to the address before)");
    cmd->add_option("MESSAGES", *words,
                    "{r|w}LENGTH[@ADDRESS] (7-bit, 0x08-0x77), each write followed by its LENGTH data bytes "
                    "(a last byte with =, + or - fills the rest: the same, counting up, down)")
        ->required();
    cmd->callback([&choice, words, cmd] {
        const TypedWords typed = typed_words(*cmd, {"MESSAGES"});
        if (auto habit = bus_number_habit(kTransfer, typed.words, typed.yes)) throw CLI::ValidationError(*habit);
        TransferWords parsed = parse_transfer_words(*words);
        if (!parsed.error.empty()) throw CLI::ValidationError("MESSAGES", parsed.error);
        choice.action = [messages = std::move(parsed.messages)](Session& s) {
            s.open_port();
            return send_and_print(s, messages);
        };
    });
}

}  // namespace lptbus::tool
