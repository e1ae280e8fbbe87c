// sim: runs the user's own program on a virtual bench. The program is
// started with LPTBUS_BENCH in its environment, the bench options in the
// tool's syntax; liblptbus in it loads the bench library and runs on the
// bench from its first port access. The bench keeps its report, picture and
// trace in a folder of the tool's, which the tool prints and puts in place
// once the program has ended. The exit status is the program's, or 2 when a
// file asked for could not be written.
#include <array>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include "base/errors.h"
#include "base/file_names.h"
#include "commands/commands.h"
#include "lptbus.h"
#include "options/bench_words.h"
#include "output/bench_results.h"
#include "output/watch_view.h"
#include "process/child_program.h"
#include "process/private_folder.h"
#include "sim/options/bench_options.h"
#include "sim/files/output_file.h"

namespace lptbus::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBenchVariable = "LPTBUS_BENCH";
constexpr const char* kBenchLibraryVariable = "LPTBUS_BENCH_LIBRARY";

#define LPTBUS_SIM_TEXT(x) #x
#define LPTBUS_SIM_NUMBER_TEXT(x) LPTBUS_SIM_TEXT(x)
#if defined(_WIN32)
constexpr const char* kBenchLibrary = "lptbus_bench.dll";
#else
constexpr const char* kBenchLibrary = "liblptbus_bench.so." LPTBUS_SIM_NUMBER_TEXT(LPTBUS_VERSION_MAJOR);
#endif

// The tool's options that a program under sim decides for itself, and why
// each is refused there.
struct ProgramsOwn {
    std::string_view option;
    std::string_view reason;
};

constexpr std::array<ProgramsOwn, 5> kProgramsOwn = {{
    {"--io", "the program opens its own port, which under sim is the bench"},
    {"--port", "the program chooses its own port (--adapter-port says where the bench's adapter is)"},
    {"--delay", "the program sets its own delay (set_port_delay); the report's timing shows the one it chose"},
    {"--no-stretch", "the program chooses for itself whether to read SCL back"},
    {"--trace", "before sim it would trace the tool's own bench, which the program never touches: give it after "
                "sim (lptbus sim --trace FILE -- PROGRAM)"},
}};

struct SimRun {
    std::vector<std::string> command;
    std::string trace;
    std::string svg;
    std::string report = "text";
    bool watch = false;
};

// The bench library beside the liblptbus this tool runs on, for a program
// whose own liblptbus has none beside it (the Python package's copy); empty
// when there is none.
std::string bench_library_path()
{
    fs::path library;
#if defined(_WIN32)
    HMODULE self = nullptr;
    char name[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&lptbus_version), &self) &&
        GetModuleFileNameA(self, name, sizeof name) != 0) {
        library = name;
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&lptbus_version), &info) != 0 && info.dli_fname != nullptr) {
        library = info.dli_fname;
    }
#endif
    if (library.empty()) return {};
    std::error_code error;
    const fs::path bench = fs::absolute(library, error).parent_path() / kBenchLibrary;
    return fs::exists(bench, error) ? bench.string() : std::string();
}

// The files asked for must be writable before the program spends its time.
void check_files(const SimRun& run, bool follow_links)
{
    if (!run.trace.empty()) {
        if (std::string refusal = files::check_writable(run.trace, sim::kTraceFile, follow_links); !refusal.empty()) {
            throw setup_error(refusal);
        }
    }
    if (!run.svg.empty()) {
        if (std::string refusal = files::check_writable(run.svg, sim::kPicture, follow_links); !refusal.empty()) {
            throw setup_error(refusal);
        }
    }
}

int run_on_bench(Session& session, const SimRun& run)
{
    const bool follow_links = session.options().force;
    check_files(run, follow_links);

    // The bench writes into the tool's folder; the tool puts the files in
    // place, under its own rules, once the program has ended.
    const PrivateFolder folder;
    const std::string report_file = folder.file("report");
    const std::string trace_file = folder.file("trace.vcd");
    const std::string picture_file = folder.file("picture.svg");
    const std::string watch_file = folder.file("watch");
    std::string words = bench_words(session.options()) + " --report-file " + sim::quote_word(report_file);
    if (run.report == "json") words += " --report json";
    if (!run.trace.empty()) words += " --trace " + sim::quote_word(trace_file);
    if (!run.svg.empty()) words += " --svg " + sim::quote_word(picture_file);
    const bool watching = run.watch && stderr_is_terminal();
    if (watching) words += " --watch-file " + sim::quote_word(watch_file);

    ChildProgram program;
    program.command = run.command;
    program.environment.emplace_back(kBenchVariable, words);
    if (const std::string library = bench_library_path(); !library.empty()) {
        program.environment.emplace_back(kBenchLibraryVariable, library);
    }
    WatchView view(watch_file, std::cerr, watching);
    if (watching) program.while_running = [&view] { view.refresh(); };

    std::cout.flush();
    std::string error;
    const ProgramEnding ending = run_child(program, error);
    const fs::file_time_type ended = fs::file_time_type::clock::now();
    if (!error.empty()) {
        std::cerr << "lptbus: cannot run " << error << '\n';
        return ending.status;
    }
    view.refresh();
    if (watching) std::cerr << '\n';

    tell_bench_results(report_file, ending, ended, std::cerr);
    struct Placement {
        const std::string& made;
        const std::string& target;
        std::string_view what;
    };
    bool written = true;
    for (const Placement& file : {Placement{trace_file, run.trace, sim::kTraceFile},
                                  Placement{picture_file, run.svg, sim::kPicture}}) {
        if (file.target.empty()) continue;
        const std::string failure = put_in_place(file.made, file.target, file.what, follow_links, std::cerr);
        if (failure.empty()) continue;
        std::cerr << "lptbus: " << failure << '\n';
        written = false;
    }
    if (written) return ending.status;
    // A file asked for and not written fails the run, as it fails any command.
    if (ending.status != kExitOk) std::cerr << "lptbus sim: the program's own exit status was " << ending.status << '\n';
    return kExitSetup;
}

// Refuses, before anything runs, an option the program decides for itself.
void refuse_programs_own(const CLI::App& app)
{
    for (const ProgramsOwn& own : kProgramsOwn) {
        const CLI::Option* option = app.get_option_no_throw(std::string(own.option));
        if (option != nullptr && option->count() > 0) {
            throw CLI::ValidationError(std::string(own.option) + " does not go with sim: " + std::string(own.reason));
        }
    }
}

}  // namespace

void add_sim_command(CLI::App& app, CommandChoice& choice)
{
    auto run = std::make_shared<SimRun>();
    auto* sim = app.add_subcommand(
        "sim",
        "Run your own program (built on liblptbus: C, C++, ctypes, the Python package) on a virtual bench built "
        "from the bench options, e.g. 'lptbus sim --geometry 20x4 -- ./hello_lcd'. At its end a report goes to "
        "standard error: the display, the bus, timing, and what looks like a fault of the program. The exit status "
        "is the program's (2 when a file asked for cannot be written). The program chooses its own port and delay: "
        "--io, --port, --delay and --no-stretch are refused");
    sim->add_option("--trace", run->trace, "Write the bench's signals to this VCD file")
        ->check(file_name(sim::kTraceFile));
    sim->add_option("--svg", run->svg, "Draw the display at the end into this SVG file")
        ->check(file_name(sim::kPicture));
    sim->add_option("--report", run->report, "The report's form: text or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->default_str("text");
    sim->add_flag("--watch", run->watch,
                  "Redraw the display on the terminal while the program runs (20 times a second at most)");
    sim->add_option("PROGRAM", run->command, "The program and its arguments, after --")->required();
    sim->callback([&app, &choice, run] {
        refuse_programs_own(app);
        choice.backend = DefaultBackend::Bench;
        choice.action = [run](Session& session) { return run_on_bench(session, *run); };
    });
}

}  // namespace lptbus::tool
