// What every i2c-tools verb of lptbus takes before its own words, as the
// i2c-tools take it: -y (no question), -f (no kernel driver to force aside
// here), -a and the bus number. lptbus's buses are its parallel ports
// (options/port_choice.h); the bus number picks the port on the command
// line, and in a script must be the port the script runs on.
#pragma once

#include <string>

#include "base/cli_types.h"
#include "commands/commands.h"
#include "options/port_choice.h"

namespace lptbus::tool {

struct I2cToolsWords {
    std::string bus;
    bool yes = false;
    bool force = false;
    bool all = false;
};

// Adds -y, -f, -a and BUS, first of the command's positionals. `all_help`
// says what -a does for the verb; nullptr for a verb that sends data,
// which refuses it: lptbus sends nothing to a reserved address.
void add_i2c_tools_words(CLI::App& command, I2cToolsWords& words, const char* all_help);

// In the command's callback: the port of the bus, which `choice` keeps for
// the command line to open; a usage error for a refused -a.
PortChoice take_bus(const I2cToolsWords& words, CommandChoice& choice, bool all_taken);

// A check of ADDRESS: a 7-bit address 0x08-0x77, with the reason a reserved
// one is refused.
CLI::Validator device_address();
int device_address_of(const std::string& word);

// Opens the bus's port and, unless -y, tells what `verb` will do there (and
// a `note` on what that does) and asks; true when it may go on.
bool ready(Session& session, const PortChoice& bus, bool yes, const char* verb, const std::string& what,
           const char* note = nullptr);

}  // namespace lptbus::tool
