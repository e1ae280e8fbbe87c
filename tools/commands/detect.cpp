// detect: the port, its adapter, and every PCF8574 and PCF8574A expander.
// Not i2cdetect, whose grid of every address is scan's (and i2cdetect's).
#include <cstdio>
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
#include "commands/commands.h"
#include "lptbus.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

// One row of detect's table.
struct Found {
    int address = 0;
    std::optional<int> sub_address;  // the classic expanders only
    std::optional<int> pins;         // nothing when no expander answered
};

// A PCF8574 (not A) at 0x20-0x27 is beyond the library's sub-addresses: a
// one-byte read to its 7-bit address. A clock that stays low ends the
// search (exit 1): no address would answer through it.
std::optional<int> read_pcf8574(Session& session, int address)
{
    std::vector<BusMessage> messages = {{address, true, std::vector<unsigned char>(1)}};
    const lptbus_i2c_result result = send_messages(messages, session.write_cycles());
    if (result.status == LPTBUS_ERROR_TIMEOUT) throw no_answer(failure_text(messages, result));
    if (result.status != LPTBUS_OK) return std::nullopt;
    return messages[0].bytes[0];
}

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

}  // namespace

int detect(Session& session)
{
    std::ostream& out = session.out();
    const int port = session.open_port();
    out << "port " << hex_port(port) << " (--port " << session.port_choice().name()
        << "): adapter answered, status " << hex_byte(iic_ok()) << '\n';

    std::vector<Found> rows;
    for (int address = kFirstPcf8574; address < kFirstPcf8574 + kSubAddressCount; ++address) {
        rows.push_back({address, std::nullopt, read_pcf8574(session, address)});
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
    if (found.empty()) {
        throw no_answer("no expander answered on port " + hex_port(port) +
                        ": check the expanders' supply, address pins and wiring");
    }
    out << "expanders at " << found << '\n';
    return kExitOk;
}

void add_detect_command(CLI::App& app, CommandChoice& choice)
{
    auto* cmd = app.add_subcommand(
        "detect", "Open the port and read every PCF8574 (0x20-0x27) and PCF8574A (0x38-0x3f, sub-address 0-7); "
                  "not i2cdetect, whose grid of every address is scan's");
    accept_extra_words(*cmd);
    cmd->callback([&choice, cmd] {
        const TypedWords typed = typed_words(*cmd, {});
        if (!typed.words.empty()) {
            throw CLI::ValidationError(no_words_habit("detect", "i2cdetect", typed.words, typed.yes));
        }
        choice.action = detect;
    });
}

}  // namespace lptbus::tool
