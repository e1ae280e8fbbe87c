// transfer: messages to any 7-bit address in one transaction, as i2ctransfer
// takes and prints them.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bus/messages.h"
#include "bus/transfer_words.h"
#include "cli/errors.h"
#include "commands/commands.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

// One line per read message: "0x11 0x22 0x33".
void print_reads(std::ostream& out, const std::vector<BusMessage>& messages)
{
    for (const BusMessage& m : messages) {
        if (!m.read || m.bytes.empty()) continue;
        std::string line;
        for (const unsigned char byte : m.bytes) {
            if (!line.empty()) line += ' ';
            line += hex_lower(byte);
        }
        out << line << '\n';
    }
}

int transfer(Session& session, std::vector<BusMessage> messages)
{
    session.open_port();
    transfer_or_fail(messages);
    print_reads(session.out(), messages);
    return kExitOk;
}

}  // namespace

void add_transfer_command(CLI::App& app, CommandChoice& choice)
{
    auto words = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand(
        "transfer", "Send messages as one transaction, in i2ctransfer's syntax, and print the bytes read: "
                    "e.g. 'transfer w1@0x50 0x00 r8' (a message without @ goes to the address before)");
    cmd->add_option("MESSAGES", *words,
                    "{r|w}LENGTH[@ADDRESS] (7-bit), each write followed by its LENGTH data bytes")
        ->required();
    cmd->callback([&choice, words] {
        TransferWords parsed = parse_transfer_words(*words);
        if (!parsed.error.empty()) throw CLI::ValidationError("MESSAGES", parsed.error);
        choice.action = [messages = std::move(parsed.messages)](Session& s) { return transfer(s, messages); };
    });
}

}  // namespace lptbus::tool
