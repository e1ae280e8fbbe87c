/*
 * Holds the options and steps shared by every i2c-tools-style verb, in the order a verb uses them.
 * add_i2c_tools_words registers -y, -f, -a and a required BUS at setup. take_bus, called from the
 * verb's callback, refuses -a for verbs that do not take it, parses BUS and stores the port in the
 * CommandChoice. device_address validates ADDRESS at parse time, and device_address_of relies on
 * that check having passed. ready runs inside the action: it opens the bus and asks unless -y.
 */
#include "commands/i2c_tools/i2c_tools_words.h"

#include <CLI/CLI.hpp>

#include "base/numbers.h"
#include "bus/messages.h"
#include "bus/reserved_addresses.h"

namespace lptbus::tool {

namespace {

constexpr const char* kYesHelp = "Do not ask before touching the bus (as the i2c-tools take -y)";
constexpr const char* kForceHelp =
    "Accepted, as the i2c-tools take it: no kernel driver holds a device on lptbus's bus, so it changes nothing";
// The -a help for a verb that passes no all_help of its own; take_bus then refuses the flag.
constexpr const char* kAllRefused =
    "Refused: lptbus sends nothing to the reserved addresses 0x00-0x07 and 0x78-0x7f (i2cdetect -a probes them)";

// An empty string means the word is valid, which is what CLI::Validator treats as a pass.
std::string address_error(const std::string& word)
{
    std::string error = number_error(word, 0, kHighestAddress, "address");
    if (!error.empty()) return error;
    const int address = static_cast<int>(*parse_number(word));
    return reserved_address(address) ? reserved_refusal(address) : std::string();
}

}  // namespace

void add_i2c_tools_words(CLI::App& command, I2cToolsWords& words, const char* all_help)
{
    command.add_flag("-y,--yes", words.yes, kYesHelp);
    command.add_flag("-f", words.force, kForceHelp);
    // A nullptr all_help marks a verb that sends data, and such a verb should call take_bus with
    // all_taken false.
    command.add_flag("-a", words.all, all_help != nullptr ? all_help : kAllRefused);
    command
        .add_option("BUS", words.bus,
                    "Bus number: lptbus's buses are its parallel ports, numbered as --port numbers them: " +
                        bus_names() + "; a port's address names its bus too")
        ->required()
        ->check(bus_number());
}

PortChoice take_bus(const I2cToolsWords& words, CommandChoice& choice, bool all_taken)
{
    if (words.all && !all_taken) {
        throw CLI::ValidationError("-a", "lptbus sends nothing to the reserved addresses 0x00-0x07 and 0x78-0x7f "
                                         "(the general call, CBUS, high-speed master codes, 10-bit addressing, "
                                         "device IDs), so it takes no -a; 'lptbus i2cdetect -a' probes them");
    }
    // BUS is registered as required, but a verb may lift that requirement, as i2cdetect does, so
    // its absence is caught here, after the -a check.
    if (words.bus.empty()) throw CLI::RequiredError("BUS");
    choice.bus = parse_bus(words.bus);
    return *choice.bus;
}

CLI::Validator device_address()
{
    return CLI::Validator([](const std::string& word) { return address_error(word); }, "0x08-0x77", "address");
}

int device_address_of(const std::string& word)
{
    // Dereferences without checking: it is valid only for a word that device_address has already
    // passed.
    return static_cast<int>(*parse_number(word));
}

bool ready(Session& session, const PortChoice& bus, bool yes, const char* verb, const std::string& what,
           const char* note)
{
    // The bus is opened even under -y, so a port failure is reported before anything is sent.
    const int port = session.open_bus(bus);
    if (yes) return true;
    std::string question = std::string(verb) + " will " + what + ", on bus " + std::to_string(bus.selector) +
                           " (the port at " + hex_port(port) + ").";
    if (note != nullptr) question += std::string("\n") + note;
    // A false answer makes the callers return kExitOk without touching the bus.
    return session.confirm(verb, question);
}

}  // namespace lptbus::tool
