#include "output/bench_results.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "process/signal_names.h"
#include "sim/files/output_file.h"
#include "sim/files/run_files.h"

namespace lptbus::tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "lptbus sim: ";

std::string read_whole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// "0.1 s"
std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g s", value);
    return text;
}

std::string snapshot_period()
{
    return seconds(std::chrono::duration<double>(sim::kSnapshotPeriod).count());
}

// The notes of the other processes, by process number.
std::vector<std::string> notes(const std::string& report_file)
{
    const fs::path report(report_file);
    const std::string prefix = report.filename().string() + std::string(sim::kNoteSuffix);
    std::vector<std::pair<long, std::string>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(report.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        found.emplace_back(std::strtol(name.c_str() + prefix.size(), nullptr, 10), read_whole(entry.path()));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> lines;
    for (auto& [process, line] : found) lines.push_back(std::move(line));
    return lines;
}

struct Shown {
    std::string report;
    bool snapshot = false;
    double age_s = 0;  // of the snapshot, when the program ended
};

Shown report_to_show(const std::string& report_file, fs::file_time_type ended)
{
    Shown shown{read_whole(report_file)};
    if (!shown.report.empty()) return shown;
    const fs::path snapshot = sim::snapshot_file(report_file);
    std::error_code error;
    const fs::file_time_type taken = fs::last_write_time(snapshot, error);
    if (error) return shown;
    shown.report = read_whole(snapshot);
    shown.snapshot = !shown.report.empty();
    shown.age_s = std::max(0.0, std::chrono::duration<double>(ended - taken).count());
    return shown;
}

// How the program ended, where that changes what the report is; else empty.
std::string ending_sentence(const ProgramEnding& ending, const Shown& shown)
{
    const std::string snapshot = "the report above is its bench's last snapshot, taken " + seconds(shown.age_s) +
                                 " before the end (the bench takes one at most every " + snapshot_period() +
                                 " while it is in use)";
    if (ending.signal != 0) {
        const std::string killed = "the program was killed by " + signal_name(ending.signal);
        if (shown.report.empty()) {
            return killed + " before its bench left a report (it had not reached the bench, or was killed within " +
                   snapshot_period() + " of reaching it)";
        }
        return killed + "; " + (shown.snapshot ? snapshot : "its bench wrote the report above as it ended");
    }
    if (shown.report.empty()) {
        return "the program never reached the bench (it did not load liblptbus, or called none of its functions "
               "that touch the port)";
    }
    if (shown.snapshot) return "the program ended without its exit handlers (as after _exit); " + snapshot;
    return {};
}

}  // namespace

void tell_bench_results(const std::string& report_file, const ProgramEnding& ending, fs::file_time_type ended,
                        std::ostream& out)
{
    const Shown shown = report_to_show(report_file, ended);
    out << shown.report;
    for (const std::string& line : notes(report_file)) out << kPrefix << line;
    if (const std::string sentence = ending_sentence(ending, shown); !sentence.empty()) {
        out << kPrefix << sentence << '\n';
    }
}

std::string put_in_place(const std::string& made, const std::string& target, std::string_view what,
                         bool follow_links, std::ostream& out)
{
    std::ifstream in(made, std::ios::binary);
    if (!in) {
        out << kPrefix << what << " was not written, since the program ended before its bench finished it: '"
            << target << "' is left as it was\n";
        return {};
    }
    files::OutputFile file(target, what, follow_links);
    if (!file) return file.error();
    file.stream() << in.rdbuf();
    return file.finish() ? std::string() : file.error();
}

}  // namespace lptbus::tool
