// i2ctransfer in its own words: [-y] BUS DESC [DATA] ..., the transaction of
// transfer.
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "bus/transfer_words.h"
#include "commands/commands.h"
#include "commands/i2c_tools/i2c_tools_words.h"
#include "commands/message_transfer.h"

namespace lptbus::tool {

// Registers the i2ctransfer subcommand. The common words and the MESSAGES words live in shared
// pointers because the options are bound to them and the callback reads them after parsing. The
// callback runs parse_transfer_words. A non-empty error becomes a CLI::ValidationError on
// MESSAGES, so bad messages are refused before any bus work. The parsed messages are moved into
// the action. The action calls ready with describe_messages unless -y. When ready allows,
// send_and_print sends the messages as one transaction and prints each read's bytes.
void add_i2ctransfer_command(CLI::App& app, CommandChoice& choice)
{
    auto common = std::make_shared<I2cToolsWords>();
    auto words = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand("i2ctransfer", "i2ctransfer's words: send messages to devices on BUS as one "
                                                  "transaction and print the bytes read, as transfer does (asks "
                                                  "first unless -y)");
    add_i2c_tools_words(*cmd, *common, nullptr);
    cmd->add_option("MESSAGES", *words,
                    "{r|w}LENGTH[@ADDRESS] (7-bit, 0x08-0x77), each write followed by its LENGTH data bytes "
                    "(a last byte with =, + or - fills the rest: the same, counting up, down)")
        ->required();
    cmd->callback([&choice, common, words] {
        const PortChoice bus = take_bus(*common, choice, false);
        TransferWords parsed = parse_transfer_words(*words);
        if (!parsed.error.empty()) throw CLI::ValidationError("MESSAGES", parsed.error);
        choice.action = [bus, messages = std::move(parsed.messages), yes = common->yes](Session& s) -> int {
            if (!ready(s, bus, yes, "i2ctransfer", describe_messages(messages))) return kExitOk;
            return send_and_print(s, messages);
        };
    });
}

}  // namespace lptbus::tool
