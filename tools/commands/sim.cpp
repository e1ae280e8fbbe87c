// sim: runs the user's own program on a virtual bench. The program is
// started with LPTBUS_BENCH in its environment, the bench options in the
// tool's syntax; liblptbus in it loads the bench library and runs on the
// bench from its first port access. At its exit the bench leaves a report,
// which the tool prints on standard error. The exit status is the program's.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#  include <random>
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <cstdlib>
#endif

#include "cli/errors.h"
#include "commands/commands.h"
#include "lptbus.h"
#include "output/watch_view.h"
#include "session/bench_words.h"
#include "session/child_program.h"
#include "sim/bench_options.h"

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

// A folder only this user can use, for the files the program's bench leaves;
// removed with all in it when the run ends.
class PrivateFolder {
public:
    PrivateFolder()
    {
#if defined(_WIN32)
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("lptbus-sim-" + std::to_string(random()));
            if (fs::create_directory(candidate)) path_ = candidate;
        }
#else
        std::string name = (fs::temp_directory_path() / "lptbus-sim-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path_ = name;
#endif
        if (path_.empty()) throw setup_error("cannot make a temporary folder for the bench's report");
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

int run_on_bench(Session& session, const SimRun& run)
{
    const PrivateFolder folder;
    const std::string report_file = folder.file("report");
    const std::string picture_file = folder.file("picture");
    std::string words = bench_words(session.options()) + " --report-file " + sim::quote_word(report_file);
    if (run.report == "json") words += " --report json";
    if (!run.trace.empty()) words += " --trace " + sim::quote_word(run.trace);
    if (!run.svg.empty()) words += " --svg " + sim::quote_word(run.svg);
    const bool watching = run.watch && stderr_is_terminal();
    if (watching) words += " --watch-file " + sim::quote_word(picture_file);

    ChildProgram program;
    program.command = run.command;
    program.environment.emplace_back(kBenchVariable, words);
    if (const std::string library = bench_library_path(); !library.empty()) {
        program.environment.emplace_back(kBenchLibraryVariable, library);
    }
    WatchView view(picture_file, std::cerr, watching);
    if (watching) program.while_running = [&view] { view.refresh(); };

    std::cout.flush();
    std::string error;
    const int status = run_child(program, error);
    if (!error.empty()) {
        std::cerr << "lptbus: cannot run " << error << '\n';
        return status;
    }
    view.refresh();
    if (watching) std::cerr << '\n';

    const std::string report = read_file(report_file);
    if (report.empty()) {
        std::cerr << "lptbus sim: the program never reached the bench (it did not load liblptbus, or called none "
                     "of its functions that touch the port)\n";
    } else {
        std::cerr << report;
    }
    return status;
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
        "is the program's");
    sim->add_option("--trace", run->trace, "Write the bench's signals to this VCD file");
    sim->add_option("--svg", run->svg, "Draw the display at the end into this SVG file");
    sim->add_option("--report", run->report, "The report's form: text or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->default_str("text");
    sim->add_flag("--watch", run->watch,
                  "Redraw the display on the terminal while the program runs (20 times a second at most)");
    sim->add_option("PROGRAM", run->command, "The program and its arguments, after --")->required();
    sim->callback([&choice, run] {
        choice.backend = DefaultBackend::Bench;
        choice.action = [run](Session& session) { return run_on_bench(session, *run); };
    });
}

}  // namespace lptbus::tool
