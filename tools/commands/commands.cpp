#include "commands/commands.h"

#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "base/errors.h"

namespace lptbus::tool {

namespace {

constexpr const char* kYesHelp = "Accepted, as the i2c-tools take it; this command asks nothing, so it changes "
                                  "nothing";
constexpr const char* kYes = "-y";

// i2cset and its kin ask before they write unless given -y; the commands
// that ask nothing take it all the same, so scripts written for them run
// here unchanged. A command that asks has a -y of its own.
void accept_yes(CLI::App& app)
{
    if (app.get_option_no_throw(kYes) == nullptr) app.add_flag("-y,--yes")->description(kYesHelp);
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) accept_yes(*command);
}

}  // namespace

void add_commands(CLI::App& app, CommandChoice& choice, CommandLevel level)
{
    add_detect_command(app, choice);
    add_get_set_commands(app, choice);
    add_scan_command(app, choice);
    add_transfer_command(app, choice);
    add_dump_command(app, choice);
    add_i2cdetect_command(app, choice);
    add_i2cget_i2cset_commands(app, choice);
    add_i2cdump_command(app, choice);
    add_i2ctransfer_command(app, choice);
    add_lcd_commands(app, choice);
    add_bus_check_commands(app, choice);
    add_timing_command(app, choice);
    add_demo_command(app, choice);
    if (level == CommandLevel::TopLevel) {
        add_run_command(app, choice);
        add_sim_command(app, choice);
#if defined(LPTBUS_SERVE)
        add_serve_command(app, choice);
#endif
    }
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) accept_yes(*command);
}

int run_action(Session& session, const Action& action)
{
    session.begin_command();
    struct EndCommand {
        Session& session;
        ~EndCommand() { session.end_command(); }
    } end{session};
    try {
        return action(session);
    } catch (const ToolError& e) {
        if (e.display_stayed_busy()) session.note_display_stayed_busy();
        // Nothing answers while SCL is held low, or stretched longer than the
        // library waits: name that, not the symptom.
        if (e.status() != kExitNoAnswer || e.about_lines()) throw;
        const std::optional<std::string> clock = session.clock_fault();
        if (!clock) throw;
        // The symptom without its advice, which would mislead here.
        const std::string symptom = std::string(e.what()).substr(0, std::string_view(e.what()).find(": "));
        std::string message = *clock;
        message += ", so ";
        message += symptom;
        message += "; ";
        message += kSclAdvice;
        throw line_fault(message);
    }
}

}  // namespace lptbus::tool
