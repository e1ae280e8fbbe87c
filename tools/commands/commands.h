// The tool's commands. Each add_* function registers its subcommands on a
// CLI11 app; parsing a command line leaves the chosen command's action in a
// CommandChoice, to be run once the backend is open. The same registration
// serves the command line and each line of a `run` script.
#pragma once

#include <functional>
#include <optional>

#include "base/cli_types.h"
#include "options/port_choice.h"

#include "backend/backend.h"
#include "session/session.h"

namespace lptbus::tool {

// A command's work; returns the exit status (failures throw a ToolError).
using Action = std::function<int(Session&)>;

struct CommandChoice {
    Action action;
    DefaultBackend backend = DefaultBackend::None;
    // The port an i2c-tools verb's bus number names: the command line
    // opens that one.
    std::optional<PortChoice> bus;
};

// Where the commands are parsed: on the command line, or a line of a script
// (which cannot start another script).
enum class CommandLevel { TopLevel, ScriptLine };

void add_commands(CLI::App& app, CommandChoice& choice, CommandLevel level);

void add_detect_command(CLI::App& app, CommandChoice& choice);
void add_get_set_commands(CLI::App& app, CommandChoice& choice);
void add_lcd_commands(CLI::App& app, CommandChoice& choice);
void add_bus_check_commands(CLI::App& app, CommandChoice& choice);
void add_timing_command(CLI::App& app, CommandChoice& choice);
void add_demo_command(CLI::App& app, CommandChoice& choice);
void add_run_command(CLI::App& app, CommandChoice& choice);
// sim -- PROGRAM: the user's own program on a bench of its own.
void add_sim_command(CLI::App& app, CommandChoice& choice);
// serve PATH: a bench as a ppdev port file (built where libfuse3 is found).
void add_serve_command(CLI::App& app, CommandChoice& choice);
// scan, transfer and dump: any 7-bit address, in the manner of i2c-tools.
void add_scan_command(CLI::App& app, CommandChoice& choice);
void add_transfer_command(CLI::App& app, CommandChoice& choice);
void add_dump_command(CLI::App& app, CommandChoice& choice);
// i2cdetect, i2cget, i2cset, i2cdump and i2ctransfer: the i2c-tools' own
// words, bus number first.
void add_i2cdetect_command(CLI::App& app, CommandChoice& choice);
void add_i2cget_i2cset_commands(CLI::App& app, CommandChoice& choice);
void add_i2cdump_command(CLI::App& app, CommandChoice& choice);
void add_i2ctransfer_command(CLI::App& app, CommandChoice& choice);

// detect, which the demo runs too.
int detect(Session& session);

// Runs one parsed command: under -v the bus transactions follow its output.
int run_action(Session& session, const Action& action);

}  // namespace lptbus::tool
