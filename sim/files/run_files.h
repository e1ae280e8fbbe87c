// The files a program's bench leaves for `lptbus sim`, named after the
// report file the tool gives it (--report-file, in a folder only the tool's
// user can reach). The tool reads them when the program has ended.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lptbus::sim {

// The report as it stood at the last look, rewritten while the program runs:
// what the tool prints when the program ended before its bench could write
// the report itself (killed by SIGKILL, or gone through _exit).
inline constexpr std::string_view kSnapshotSuffix = ".snapshot";
// How often the bench looks, at most: the snapshot is never older than this
// at the program's end, unless the machine starved the bench of time.
inline constexpr std::chrono::milliseconds kSnapshotPeriod{100};

// Made by the first process to reach a bench: the program whose report it is.
inline constexpr std::string_view kOwnerSuffix = ".owner";

// One line from each other process that ran on a bench: a copy made by
// fork(), or another program the first one started. Suffixed with its pid.
inline constexpr std::string_view kNoteSuffix = ".note-";

inline std::string snapshot_file(const std::string& report_file)
{
    return report_file + std::string(kSnapshotSuffix);
}

inline std::string owner_file(const std::string& report_file)
{
    return report_file + std::string(kOwnerSuffix);
}

inline std::string note_file(const std::string& report_file, long process)
{
    return report_file + std::string(kNoteSuffix) + std::to_string(process);
}

}  // namespace lptbus::sim
