#include "cli/cli.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/help_format.h"
#include "base/parse_errors.h"
#include "cli/completion_words.h"
#include "commands/commands.h"
#include "hardware/privileges.h"
#include "options/global_options.h"
#include "options/port_choice.h"
#include "sim/files/temporary_files.h"

namespace lptbus::tool {

namespace {

constexpr const char* kDescription =
    "lptbus: drive an I2C bus through a PC parallel port: PCF8574 expanders and an HD44780 display.\n"
    "Runs on a real port (ppdev or direct I/O, see --io) or on the virtual bench with --sim.\n"
    "Numbers are decimal or 0x.. hex.\n"
    "Exit status: 0 done, 1 a device did not answer (or a bus check failed), 2 usage or setup error.";

std::string failure_message(const CLI::App* app, const CLI::Error& error)
{
    const auto* parse_error = dynamic_cast<const CLI::ParseError*>(&error);
    const std::string text = app != nullptr && parse_error != nullptr ? parse_error_text(*app, *parse_error)
                                                                       : std::string(error.what());
    return "lptbus: " + text + "\nRun 'lptbus --help', or 'lptbus COMMAND --help', for more.\n";
}

int report(const std::string& message, int status)
{
    std::cout.flush();
    std::cerr << "lptbus: " << message << '\n';
    return status;
}

int print_completion_words(CLI::App& app, int argc, const char* const* argv)
{
    const std::vector<std::string> words(argv + 2, argv + argc);
    for (const std::string& word : completion_words(app, words)) std::cout << word << '\n';
    return kExitOk;
}

bool asks_for_completion_words(int argc, const char* const* argv)
{
    return argc > 1 && argv[1] == kCompletionWordsFlag;
}

// An i2c-tools verb's bus number names the port to open; a --port that
// names another is a usage error (the sentence), not a choice between them.
std::string take_port_of_bus(const CLI::App& app, const CommandChoice& choice, GlobalOptions& options)
{
    if (!choice.bus) return {};
    const std::optional<PortChoice> given = parse_port(options.port);
    const bool named = app.get_option("--port")->count() > 0 && given && !given->searches() &&
                       given->selector != choice.bus->selector;
    if (named) {
        return "bus " + std::to_string(choice.bus->selector) + " is the port at " + choice.bus->name() +
               ", and --port names " + given->name() + ": give one of them";
    }
    options.port = choice.bus->name();
    return {};
}

}  // namespace

int run_tool(int argc, const char* const* argv)
{
    return run_tool(argc, argv, system_identity());
}

int run_tool(int argc, const char* const* argv, const IdentityCalls& identity)
{
    // A signal that ends the tool leaves no half-written file beside a target.
    files::temporaries().remove_on_ending_signals();
    GlobalOptions options;
    CommandChoice choice;
    CLI::App app{kDescription, "lptbus"};
    use_help_format(app);
    app.set_version_flag("--version", "lptbus " LPTBUS_VERSION);
    app.require_subcommand(0, 1);
    app.fallthrough();
    app.failure_message(failure_message);
    add_global_options(app, options);
    add_commands(app, choice, CommandLevel::TopLevel);
    if (asks_for_completion_words(argc, argv)) return print_completion_words(app, argc, argv);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitSetup;
    }

    if (!choice.action) {
        std::cerr << failure_message(&app, CLI::RequiredError("a command (see 'lptbus --help')"));
        return kExitSetup;
    }
    if (const std::string conflict = take_port_of_bus(app, choice, options); !conflict.empty()) {
        std::cerr << failure_message(&app, CLI::ValidationError(conflict));
        return kExitSetup;
    }
    try {
        auto backend = open_backend(options, bench_options_given(app), choice.backend);
        drop_root(identity);
        Session session(options, std::move(backend), std::cout);
        const int status = run_action(session, choice.action);
        session.finish();
        return status;
    } catch (const ToolError& e) {
        return report(e.what(), e.status());
    } catch (const std::exception& e) {
        return report(std::string("unexpected failure: ") + e.what(), kExitSetup);
    }
}

}  // namespace lptbus::tool
