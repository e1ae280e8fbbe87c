/*
 * Registers every command group on an app, with run only at top level. run_action runs one action
 * between Session::begin_command and end_command, calling end_command from a destructor so it runs
 * even when the action throws.
 */
#include "commands.h"

namespace lptbus::tool {

void add_commands(CLI::App& app, CommandChoice& choice, CommandLevel level)
{
    add_expander_commands(app, choice);
    add_lcd_commands(app, choice);
    add_bus_check_commands(app, choice);
    add_timing_command(app, choice);
    add_demo_command(app, choice);
    if (level == CommandLevel::TopLevel) add_run_command(app, choice);
}

int run_action(Session& session, const Action& action)
{
    session.begin_command();
    struct EndCommand {
        Session& session;
        ~EndCommand() { session.end_command(); }
    } end{session};
    return action(session);
}

}  // namespace lptbus::tool
